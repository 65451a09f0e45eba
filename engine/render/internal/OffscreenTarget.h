// OffscreenTarget: a GLES2 surface without a window, with its renderer, for tests, tools and the
// scripted driver's screenshots.
//
// The surface is an EGL pbuffer (RGBA8, depth 24, stencil 8) on Mesa's surfaceless platform, so no
// display server is needed; where that platform is missing it falls back to the default display.
// Each target owns its own EGL context and makes it current in every call that touches GL, so
// several targets may live side by side (one thread).
//
// How a host uses it (the scripted driver with --render, the render tests, the benchmarks):
//
//     auto target = OffscreenTarget::create(Size{1024, 576});   // null + log line when EGL fails
//     // every frame: the host frames the Director's frame on the target (engine/host/Frame.h),
//     target->makeCurrent();
//     runFrame(target->getRenderer(), target->getPixelSize(), 1.0f / 60.0f);
//     // or frames drawing of its own in the design space it chooses:
//     target->beginFrame(Size{1024, 576});  ...draw through target->getRenderer()...  target->endFrame();
//     target->writePNG("shot.png");            // the last frame drawn; false + log line on failure
//     Color4B c = target->readPixel(512, 288); // origin bottom-left, like the design space
//     target->getRenderer().getFrameStats().drawCalls;
//
// The target knows nothing of the scene: whoever draws with its renderer (a Director, a host) lets go
// of it before the target is destroyed. For draw-call counts without any GPU, use CountingRenderer.
// Internal to the engine and its hosts.
// Depends on: GLES2Renderer, EGL, libpng.
#pragma once
#ifdef STAGE_PUBLIC_HEADERS_ONLY
#error "an engine-internal header (engine/<module>/internal/): the game includes public engine headers only"
#endif

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/render/internal/GLES2Renderer.h"

namespace stage {

class OffscreenTarget {
public:
    // What the context really is, for checks and logs.
    struct ContextInfo {
        std::string glVersion;   // GL_VERSION, "OpenGL ES ..."
        std::string glRenderer;  // GL_RENDERER
        int clientVersion = 0;   // EGL_CONTEXT_CLIENT_VERSION the context was made with
        int redBits = 0, greenBits = 0, blueBits = 0, alphaBits = 0, depthBits = 0, stencilBits = 0;
        bool surfacelessPlatform = false;
    };

    static std::unique_ptr<OffscreenTarget> create(Size pixels);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    Size getPixelSize() const { return size_; }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    GLES2Renderer& getRenderer() { return *renderer_; }
    ContextInfo getContextInfo() const;
    // Makes this target's context current (the other calls do it themselves).
    void makeCurrent() const;

    // Frames drawing into this target: makes its context current, then the renderer's beginFrame on
    // the whole surface with `designSize` stretched over it; endFrame submits the frame.
    void beginFrame(Size designSize);
    void endFrame();

    // The whole surface, RGBA8, row 0 at the top (as a picture file stores it).
    std::vector<uint8_t> readPixels() const;
    // One pixel; x from the left, y from the bottom.
    Color4B readPixel(int x, int y) const;
    // The current surface as a PNG (RGB, the alpha of a screen means nothing); false + log line.
    bool writePNG(const std::string& path) const;

private:
    OffscreenTarget() = default;
    bool initialize(Size pixels);

    void* display_ = nullptr;
    void* context_ = nullptr;
    void* surface_ = nullptr;
    void* config_ = nullptr;
    bool surfaceless_ = false;
    Size size_;
    int width_ = 0, height_ = 0;
    std::unique_ptr<GLES2Renderer> renderer_;
};

// Writes RGBA8 pixels (row 0 at the top) as an RGB PNG; false and a log line on failure.
bool writeRgbaAsPNG(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace stage
