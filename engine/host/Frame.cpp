// Frame: the renderer's frame around the Director's; see the header.
#include "engine/host/Frame.h"

#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace stage {

namespace {

// Draws `body` as one frame of `renderer`, which the Director draws through meanwhile.
template <class Body>
void framed(Renderer& renderer, Size surfacePixels, Body body) {
    Director* director = Director::getInstance();
    Renderer* previous = director->getRenderer();
    director->setRenderer(&renderer);
    renderer.beginFrame(surfacePixels, director->getWinSize());
    body(*director);
    renderer.endFrame();
    director->setRenderer(previous);
}

}  // namespace

void runFrame(Renderer& renderer, Size surfacePixels, float dt) {
    framed(renderer, surfacePixels, [dt](Director& director) { director.mainLoop(dt); });
}

void drawFrame(Renderer& renderer, Size surfacePixels) {
    framed(renderer, surfacePixels, [](Director& director) { director.drawScene(); });
}

}  // namespace stage
