// Frame: how a host runs one frame of the Director into a renderer.
//
// Every host (the desktop window, the headless host, an offscreen target in the tests and tools)
// frames the Director's frame the same way: the renderer's beginFrame() on the whole surface with
// the Director's design size stretched over it, the Director's frame, then endFrame(), which submits
// what is still batched. The renderer knows nothing of the Director; this is where the two meet.
//
// The Director draws through `renderer` for the frame and gets back the renderer it had after it, so
// a host may draw one frame into an offscreen target without taking over the Director. A GL renderer
// needs its context current before the call (the host's, or OffscreenTarget::makeCurrent()).
// What it does not: pace frames, dispatch input, or move the audio (the host's loop does those).
// Depends on: the Director (engine/scene), the Renderer interface.
#pragma once

#include "engine/base/Types.h"

namespace stage {

class Renderer;

// One Director frame of dt seconds (Director::mainLoop), drawn by `renderer` on a surface of
// `surfacePixels`.
void runFrame(Renderer& renderer, Size surfacePixels, float dt);
// The running scene as it stands (Director::drawScene), framed the same way: no time passes, no
// scene change or task runs.
void drawFrame(Renderer& renderer, Size surfacePixels);

}  // namespace stage
