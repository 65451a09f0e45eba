// DesktopHost: the game on a Linux desktop, in an SDL2 window with a GLES 2.0 context.
//
// runDesktop() is the whole life of the process after main():
//   1. resources and the writable directory: the resources root is the first of --resources,
//      Resources/ next to the executable or one or two folders up (build/Resources for a build
//      tree), and the installed data directory; the writable directory is --writable or
//      $XDG_DATA_HOME/zigarden/ (default ~/.local/share/zigarden/), created when missing;
//   2. the application's GL context attributes (initGLContextAttrs), then a hidden, resizable window
//      with a GLES 2.0 context of those bits (colour, depth, stencil), vsync where the driver has it;
//   3. the renderer, the system text rasteriser for labels, the SDL2_mixer audio backend (without an
//      audio device the game runs silent);
//   4. the launch callback; then the window is titled (the options' title, else the GL view's name:
//      the game names its view at launch; a view is made if it made none) and shown;
//   5. the frame loop: events (input through DesktopInput, window changes), then one Director frame
//      (engine/host/Frame.h) drawn and swapped, paced to the Director's animation interval (1/60 s): vsync where available,
//      otherwise a sleep. dt is the real time since the last frame, at most 0.1 s, so a stall (a
//      dragged window) does not make the game jump.
//   6. the window minimised or hidden calls the background callback once (touches down are
//      cancelled), restored or shown again the foreground callback. While the Director's animation is
//      stopped (the game does that in its background sequence) no frame runs.
//   7. closing the window, SIGINT/SIGTERM, or the game ending (Director::end(), GLView::end()) ends the
//      loop; the exit status is 0. A failure to start (no window, no GLES2 context, no renderer) is
//      reported once on stderr and gives status 1.
// Depends on: SDL2, engine (scene, render, audio, assets, host).
#pragma once

#include <string>

#include "engine/base/Types.h"

namespace stage {

class Application;

struct DesktopOptions {
    std::string resourceRoot;  // "" = found as described above
    std::string writablePath;  // "" = the XDG data directory
    int windowWidth = int(kDefaultDesignSize.width);  // the window's first size in points
    int windowHeight = int(kDefaultDesignSize.height);
    bool openAudio = true;     // false: the silent audio engine
    std::string defaultViewName = "zigarden";  // the view's name when the game makes no GL view
    std::string windowTitle;   // "" = the GL view's name
};

// Reads --resources DIR, --writable DIR, --size WxH, --mute. false and a message for anything else.
bool parseDesktopArguments(int argc, char** argv, DesktopOptions& options, std::string& error);
const char* desktopUsage();

// Runs the application until it ends; returns the process exit status.
int runDesktop(Application& app, const DesktopOptions& options);

// The writable directory for these environment values (either may be null): $XDG_DATA_HOME/zigarden/
// when it is an absolute path (a relative one is ignored, as the XDG rules say), else
// $HOME/.local/share/zigarden/. "" when neither is usable.
std::string xdgWritableDirectory(const char* xdgDataHome, const char* home);
// The first existing directory of: exeDir/Resources, exeDir/../Resources, exeDir/../../Resources,
// installedDir. "" when none exists.
std::string findResourceRoot(const std::string& exeDir, const std::string& installedDir);

}  // namespace stage
