// DesktopHost: start-up, the SDL2 window and its GLES2 context, the frame loop and shut-down; see
// the header for the order of things.
#include "platform/linux/DesktopHost.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <GLES2/gl2.h>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/internal/SdlMixerAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/host/Application.h"
#include "engine/host/Frame.h"
#include "engine/host/HostBridge.h"
#include "engine/net/HttpClient.h"
#include "engine/render/internal/GLES2Renderer.h"
#include "engine/render/internal/TextRasterizer.h"
#include "engine/scene/Director.h"
#include "engine/scene/GLView.h"
#include "platform/linux/DesktopBridge.h"
#include "platform/linux/DesktopInput.h"

#ifndef ZG_INSTALLED_RESOURCES
// A build may define its own path. Either way findResourceRoot() tries this folder last, after
// those near the executable.
#define ZG_INSTALLED_RESOURCES "/usr/local/share/zigarden/Resources"
#endif

namespace stage {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------------
// Arguments and directories
// ---------------------------------------------------------------------------------------------------
const char* desktopUsage() {
    return "usage: zigarden [--resources DIR] [--writable DIR] [--size WIDTHxHEIGHT] [--mute]\n";
}

// Starts at 1 because argv[0] is the program. A repeated option overwrites the earlier one. On
// false, error holds the reason, and options keeps what was parsed before the bad argument.
bool parseDesktopArguments(int argc, char** argv, DesktopOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the argument after the current one and moves i onto it, so the loop does not read
        // the value as an option of its own.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        if (a == "--resources") {
            if (!value(options.resourceRoot)) return false;
        } else if (a == "--writable") {
            if (!value(options.writablePath)) return false;
        } else if (a == "--size") {
            std::string size;
            if (!value(size)) return false;
            int w = 0, h = 0;
            char x = 0, extra = 0;
            // The fourth conversion is there to catch trailing text: "1280x720" converts three
            // items and passes, "1280x720p" converts four and "1280x" two, so both fail. Width
            // must be 64 to 16384, height 36 to 16384.
            if (std::sscanf(size.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x' || w < 64 || h < 36 ||
                w > 16384 || h > 16384) {
                error = "--size takes WIDTHxHEIGHT, e.g. 1280x720";
                return false;
            }
            options.windowWidth = w;
            options.windowHeight = h;
        } else if (a == "--mute") {
            options.openAudio = false;
        } else {
            error = "unknown argument: " + a;
            return false;
        }
    }
    return true;
}

// Only absolute paths count; a relative XDG_DATA_HOME is passed over in favour of home. "/data"
// gives "/data/zigarden/", and both forms end in a slash. An empty result means neither was
// usable, which runDesktop() treats as a failure to start.
std::string xdgWritableDirectory(const char* xdgDataHome, const char* home) {
    if (xdgDataHome && xdgDataHome[0] == '/') return (fs::path(xdgDataHome) / "zigarden").string() + "/";
    if (home && home[0] == '/') return (fs::path(home) / ".local" / "share" / "zigarden").string() + "/";
    return "";
}

std::string findResourceRoot(const std::string& exeDir, const std::string& installedDir) {
    std::error_code ec;
    if (!exeDir.empty()) {
        fs::path base(exeDir);
        // The nearest folder wins. For an executable in /opt/game/bin the order is
        // /opt/game/bin/Resources, /opt/game/Resources, /opt/Resources.
        for (fs::path candidate : {base / "Resources", base / ".." / "Resources", base / ".." / ".." / "Resources"}) {
            // The error_code overloads keep a missing or unreadable folder from throwing, so the
            // search simply goes on. The canonical form removes the ".." parts from the returned
            // path.
            if (fs::is_directory(candidate, ec)) return fs::weakly_canonical(candidate, ec).string();
        }
    }
    if (!installedDir.empty() && fs::is_directory(installedDir, ec)) return installedDir;
    return "";
}

namespace {

// An absolute HOME wins; otherwise the password database is asked for the real user's entry. Empty
// when neither gives a directory.
std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "";
}

// A failure to start: one clear line on stderr (and in the log, for whoever captures it).
int failToStart(const char* what, const char* detail) {
    // The colon appears only with a non-empty detail. Callers return the 1 as the exit status; the
    // message is printed before their locals are destroyed, so SDL's error text is read before
    // teardown.
    std::fprintf(stderr, "zigarden: cannot start: %s%s%s\n", what, detail && *detail ? ": " : "", detail ? detail : "");
    return 1;
}

// Size in pixels, which is what the view's frame size uses. On a high-DPI screen it can be larger
// than windowSize(). Each side is at least 1, so neither size is ever zero.
Size drawableSize(SDL_Window* window) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return Size{float(std::max(w, 1)), float(std::max(h, 1))};
}

// Size in window units, the ones SDL reports mouse positions in. The input needs it together with
// the drawable size.
Size windowSize(SDL_Window* window) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return Size{float(std::max(w, 1)), float(std::max(h, 1))};
}

// Everything that must be torn down in order, whatever path leaves runDesktop().
struct DesktopSession {
    // The handles stay null until their creation succeeds, and the destructor tests them, so a
    // start that fails halfway undoes only what it had made.
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<GLES2Renderer> renderer;
    // Set only after SDL_Init() succeeds, so that SDL_Quit() is not called for a failed start.
    bool videoStarted = false;
    DesktopBridge bridge;

    DesktopSession() { HostBridge::setCurrent(&bridge); }
    // Runs on every early return after the session is made as well as after the frame loop, so
    // each step has to cope with parts that were never created.
    ~DesktopSession() {
        // The HTTP client's worker stops first: no completion reaches a scene that is going away.
        HttpClient::getInstance().shutdown();
        // The scene and the caches let go of their textures while the context is still current, so
        // the renderer deletes their GL names; then the renderer, the context, the window.
        if (Director::hasInstance()) Director::getInstance()->setRenderer(nullptr);
        Director::resetInstance();
        SpriteFrameCache::destroyInstance();
        TextureCache::destroyInstance();
        shutdownSystemTextRasterizer();
        // The audio engine is taken out before SDL_Quit() shuts SDL down.
        AudioEngine::setInstance(nullptr);
        // Reset by hand: members are destroyed only after this body ends, and by then the context
        // would already be gone.
        renderer.reset();
        // A static setting that outlives the session, so it is put back for whatever uses textures
        // next in this process.
        Texture2D::setReleasePixelsAfterUpload(false);
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (videoStarted) SDL_Quit();
        // The bridge is a member and dies right after this body; clearing the pointer keeps it
        // from dangling.
        HostBridge::setCurrent(nullptr);
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The run
// ---------------------------------------------------------------------------------------------------
int runDesktop(Application& app, const DesktopOptions& options) {
    // With SDL_MAIN_HANDLED defined, SDL does not supply main(), so it must be told this before
    // SDL_Init().
    SDL_SetMainReady();
    // --- files --------------------------------------------------------------------------------------
    std::string exeDir;
    // SDL allocates the string, so it is freed here. When it returns null, exeDir stays empty and
    // only the installed folder is searched.
    if (char* base = SDL_GetBasePath()) {
        exeDir = base;
        SDL_free(base);
    }
    std::string resources = !options.resourceRoot.empty() ? options.resourceRoot : findResourceRoot(exeDir, ZG_INSTALLED_RESOURCES);
    if (resources.empty())
        log("DesktopHost: no Resources folder next to %s or in %s; pictures and sounds will be missing",
            exeDir.c_str(), ZG_INSTALLED_RESOURCES);
    else
        FileUtils::getInstance().setResourceRoot(resources);
    std::string writable = !options.writablePath.empty() ? options.writablePath
                                                         : xdgWritableDirectory(std::getenv("XDG_DATA_HOME"), homeDirectory().c_str());
    // Unlike missing resources, which are only logged, a missing writable directory stops the
    // start. No session exists yet, so nothing has to be torn down.
    if (writable.empty() || !FileUtils::createDirectories(writable)) {
        return failToStart("no writable data directory", writable.c_str());
    }
    FileUtils::getInstance().setWritablePath(writable);

    // --- window and context ------------------------------------------------------------------------
    DesktopSession session;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return failToStart("no video", SDL_GetError());
    session.videoStarted = true;
    // The application sets its wishes first, then they are read back. All of the attributes must
    // reach SDL before the window is created, because they decide which surface it gets.
    app.initGLContextAttrs();
    GLContextAttrs attrs = Application::getGLContextAttrs();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencilBits);

    // The window stays hidden until the application has launched, so loading does not show as an
    // empty window.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    session.window = SDL_CreateWindow(options.defaultViewName.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      options.windowWidth, options.windowHeight, flags);
    if (!session.window) return failToStart("no window with a GLES 2.0 surface", SDL_GetError());
    SDL_SetWindowMinimumSize(session.window, 256, 144);
    session.context = SDL_GL_CreateContext(session.window);
    if (!session.context) return failToStart("no GLES 2.0 context", SDL_GetError());
    SDL_GL_MakeCurrent(session.window, session.context);
    // Zero means the swap interval was accepted. A refusal is not an error, since the frame loop
    // also paces itself by sleeping.
    bool vsync = SDL_GL_SetSwapInterval(1) == 0;
    // Needs the context made current above.
    session.renderer = GLES2Renderer::create();
    if (!session.renderer) return failToStart("the GLES 2.0 renderer does not start", "see the log above");
    // One context for the whole session: once a picture is on the GPU its CPU copy is not needed.
    Texture2D::setReleasePixelsAfterUpload(true);
    if (session.renderer->getStencilBits() < attrs.stencilBits)
        log("DesktopHost: asked for %d stencil bits, got %d: clipping may be off", attrs.stencilBits,
            session.renderer->getStencilBits());
    const GLubyte* glVersion = glGetString(GL_VERSION);
    log("DesktopHost: %s, stencil %d bits", glVersion ? reinterpret_cast<const char*>(glVersion) : "?",
        session.renderer->getStencilBits());

    // --- engine services ---------------------------------------------------------------------------
    installSystemTextRasterizer();
    if (options.openAudio) AudioEngine::setInstance(std::make_unique<SdlMixerAudioEngine>());
    Director* director = Director::getInstance();
    // Set before launch, so the application finds a renderer when it starts. The session keeps
    // ownership, and its destructor clears this pointer before the renderer is freed.
    director->setRenderer(session.renderer.get());

    // --- launch --------------------------------------------------------------------------------------
    if (!app.applicationDidFinishLaunching()) {
        log("DesktopHost: the application did not launch");
        return 1;
    }
    // The application may have set its own view while launching; one is created only if it did
    // not.
    if (!director->getOpenGLView()) director->setOpenGLView(GLView::create(options.defaultViewName));
    // The Director owns the view; the game may replace it, so it is looked up afresh each frame and
    // held here so it outlives the frame that replaces it.
    RefPtr<GLView> view = director->getOpenGLView();
    // Captures view by reference, so after the view is replaced it gives the new one's name.
    auto title = [&] { return options.windowTitle.empty() ? view->getViewName() : options.windowTitle; };
    SDL_SetWindowTitle(session.window, title().c_str());
    SDL_ShowWindow(session.window);
    DesktopInput input;
    // One resize can arrive as both SIZE_CHANGED and RESIZED; the comparison keeps the second from
    // setting the same frame size again.
    auto updateGeometry = [&] {
        Size drawable = drawableSize(session.window);
        input.setWindowGeometry(windowSize(session.window), drawable);
        if (!(view->getFrameSize() == drawable)) view->setFrameSize(drawable);
    };
    updateGeometry();
    log("DesktopHost: window \"%s\" %dx%d, vsync %s, resources %s, writable %s", title().c_str(),
        int(view->getFrameSize().width), int(view->getFrameSize().height), vsync ? "on" : "off",
        resources.empty() ? "(none)" : resources.c_str(), writable.c_str());

    // --- frame loop ------------------------------------------------------------------------------------
    const double ticksPerSecond = double(SDL_GetPerformanceFrequency());
    // Taken after launch, so loading time does not count in the first frame's dt.
    Uint64 lastFrame = SDL_GetPerformanceCounter();
    bool inBackground = false;
    bool quit = false;
    // Minimizing and hiding may both be reported for one departure; the guard tells the
    // application once. Held touches are cancelled before the application hears of it.
    auto enterBackground = [&] {
        if (inBackground) return;
        inBackground = true;
        input.cancelAll(*view, *director->getEventDispatcher());
        app.applicationDidEnterBackground();
    };
    // The guard also swallows the SHOWN event of the first SDL_ShowWindow() and a MAXIMIZED on a
    // window that never left.
    auto enterForeground = [&] {
        if (!inBackground) return;
        inBackground = false;
        app.applicationWillEnterForeground();
        lastFrame = SDL_GetPerformanceCounter();  // the time away is not a frame's dt
    };

    // Each pass adopts a replaced view, empties the event queue, checks for an end, and then
    // either goes back to waiting or runs one frame.
    while (!quit) {
        if (director->getOpenGLView() && director->getOpenGLView() != view.get()) {
            view = director->getOpenGLView();
            SDL_SetWindowTitle(session.window, title().c_str());
            updateGeometry();
        }
        SDL_Event e;
        // In the background, or with the animation stopped, wait for events instead of spinning.
        bool idle = inBackground || !director->isAnimating();
        // The 100 ms limit makes the loop look again at the end request and the animation state
        // even when no event comes.
        bool haveEvent = idle ? SDL_WaitEventTimeout(&e, 100) != 0 : SDL_PollEvent(&e) != 0;
        while (haveEvent) {
            switch (e.type) {
                // Only marks the end: the rest of the queue is still handled, and the check after
                // it leaves before another frame runs.
                case SDL_QUIT: quit = true; break;
                case SDL_WINDOWEVENT:
                    switch (e.window.event) {
                        case SDL_WINDOWEVENT_MINIMIZED:
                        case SDL_WINDOWEVENT_HIDDEN: enterBackground(); break;
                        case SDL_WINDOWEVENT_RESTORED:
                        case SDL_WINDOWEVENT_SHOWN:
                        case SDL_WINDOWEVENT_MAXIMIZED: enterForeground(); break;
                        // A release may go to another window once focus is gone, so held touches
                        // end here. The game itself keeps running.
                        case SDL_WINDOWEVENT_FOCUS_LOST: input.cancelAll(*view, *director->getEventDispatcher()); break;
                        case SDL_WINDOWEVENT_SIZE_CHANGED:
                        case SDL_WINDOWEVENT_RESIZED: updateGeometry(); break;
                        case SDL_WINDOWEVENT_CLOSE: quit = true; break;
                        default: break;
                    }
                    break;
                default:
                    // Input that arrives in the background is dropped without reaching handle().
                    if (!inBackground &&
                        input.handle(e, *view, *director->getEventDispatcher()) == DesktopInput::Command::ToggleFullscreen) {
                        // The state is read from the window rather than remembered. The mask
                        // shares a bit with SDL's plain fullscreen flag, so either kind counts as
                        // full.
                        bool full = (SDL_GetWindowFlags(session.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
                        SDL_SetWindowFullscreen(session.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                        updateGeometry();
                    }
                    break;
            }
            haveEvent = SDL_PollEvent(&e) != 0;
        }
        if (director->isEndRequested() || view->isEnded()) quit = true;
        if (quit) break;
        // Asked again because the events just handled may have changed either state. Moving
        // lastFrame along keeps the idle time out of the next dt.
        if (inBackground || !director->isAnimating()) {
            lastFrame = SDL_GetPerformanceCounter();
            continue;
        }

        Uint64 now = SDL_GetPerformanceCounter();
        // After a 2 s stall dt is 0.1, so game time falls behind instead of jumping; a steady 60
        // Hz frame gives about 0.017.
        double dt = std::clamp(double(now - lastFrame) / ticksPerSecond, 0.0, 0.1);
        lastFrame = now;
        runFrame(*session.renderer, view->getFrameSize(), float(dt));
        SDL_GL_SwapWindow(session.window);
        AudioEngine::getInstance()->update();
        // Skips the pacing sleep when the frame itself asked to end; an ended view is noticed at
        // the top of the next pass.
        if (director->isEndRequested()) break;

        // Pacing: vsync may already have waited; sleep away what is left of the interval (a 144 Hz
        // screen, or no vsync at all under a virtual display).
        double interval = director->getAnimationInterval();
        // Counted from the start of the frame, so it includes any wait for vsync inside the swap.
        double spent = double(SDL_GetPerformanceCounter() - now) / ticksPerSecond;
        // With an interval of 1/60 s and 6.9 ms spent, 9.7 ms remain and the cast sleeps 9.
        // Rounding down avoids asking for too much, and remainders of 1 ms or less are not slept.
        if (spent < interval - 0.001) SDL_Delay(Uint32((interval - spent) * 1000.0));
    }
    // Read before returning, because the session's destructor resets the Director.
    log("DesktopHost: quit after %u frames", director->getTotalFrames());
    return 0;
}

}  // namespace stage
