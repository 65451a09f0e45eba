// OffscreenTarget: EGL pbuffer set-up, frames, pixel read-back and PNG files.
#include "engine/render/internal/OffscreenTarget.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <png.h>

#include <cstring>

#include "engine/base/Log.h"

namespace stage {

namespace {

// The surfaceless platform needs no display server at all; where the EGL library lacks it, the
// default display (which Mesa also makes surfaceless with EGL_PLATFORM=surfaceless) is the fallback.
EGLDisplay openDisplay(bool& surfaceless) {
    surfaceless = false;
    // Client extensions are asked for with EGL_NO_DISPLAY because no display is open yet. An EGL
    // library without client extensions answers null, so the pointer is tested before strstr reads
    // it.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (clientExtensions && std::strstr(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) {
            EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            // A surfaceless display that does not initialise falls through to the default display
            // below, so `surfaceless` becomes true only when this branch supplied the display.
            if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) {
                surfaceless = true;
                return display;
            }
        }
    }
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) return display;
    return EGL_NO_DISPLAY;
}

}  // namespace

std::unique_ptr<OffscreenTarget> OffscreenTarget::create(Size pixels) {
    // When initialize() stops half-way, dropping `target` runs the destructor, which releases
    // whatever handles were stored by then.
    std::unique_ptr<OffscreenTarget> target(new OffscreenTarget());
    if (!target->initialize(pixels)) return nullptr;
    return target;
}

bool OffscreenTarget::initialize(Size pixels) {
    // Fractions are cut off, and size_ is rebuilt from the integers so that the viewport matches
    // the pbuffer: 100.9 x 50.2 gives 100 x 50. A side of 0.5 becomes 0 and is refused.
    width_ = int(pixels.width);
    height_ = int(pixels.height);
    size_ = Size{float(width_), float(height_)};
    if (width_ <= 0 || height_ <= 0) {
        log("OffscreenTarget: cannot make a surface of %dx%d pixels", width_, height_);
        return false;
    }
    EGLDisplay display = openDisplay(surfaceless_);
    if (display == EGL_NO_DISPLAY) {
        log("OffscreenTarget: no EGL display (is Mesa's libegl-mesa0 installed?)");
        return false;
    }
    // Each handle goes into its member as soon as it exists; the destructor relies on that to
    // clean up after a later step fails.
    display_ = display;
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                       EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                       EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig succeeds with a count of 0 when nothing matches, so both results are tested.
    // The sizes asked for are minimums.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) {
        log("OffscreenTarget: no EGL config with RGBA8, depth 24, stencil 8 for a pbuffer (0x%x)", eglGetError());
        return false;
    }
    config_ = config;
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width_, EGL_HEIGHT, height_, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE) {
        log("OffscreenTarget: cannot create a %dx%d pbuffer (0x%x)", width_, height_, eglGetError());
        return false;
    }
    surface_ = surface;
    // The bound API is per-thread state that eglCreateContext reads, so this has to come before
    // the context is made.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        log("OffscreenTarget: EGL has no OpenGL ES");
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        log("OffscreenTarget: cannot create a GLES2 context (0x%x)", eglGetError());
        return false;
    }
    context_ = context;
    if (!eglMakeCurrent(display, surface, surface, context)) {
        log("OffscreenTarget: cannot make the context current (0x%x)", eglGetError());
        return false;
    }
    // The renderer compiles its shaders in the current context, hence its creation after
    // eglMakeCurrent.
    renderer_ = GLES2Renderer::create();
    return renderer_ != nullptr;
}

OffscreenTarget::~OffscreenTarget() {
    // A null display means initialize() stopped before it made a surface or a context.
    if (!display_) return;
    if (context_) {
        // The renderer's GL objects live in this context, so it is destroyed while the context is
        // current. Left to the member's own destruction, it would go after eglDestroyContext.
        makeCurrent();
        renderer_.reset();
    }
    // The display stays initialised: other targets (and SDL) may share it within the process.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    // The context was unbound just above; EGL puts off destroying a context or surface that is
    // still current.
    if (context_) eglDestroyContext(display_, context_);
    if (surface_) eglDestroySurface(display_, surface_);
}

void OffscreenTarget::makeCurrent() const {
    // Comparing the context is enough, since each target pairs its own context with its own
    // surface. The test spares a switch on repeated calls.
    if (eglGetCurrentContext() != context_) eglMakeCurrent(display_, surface_, surface_, context_);
}

OffscreenTarget::ContextInfo OffscreenTarget::getContextInfo() const {
    makeCurrent();
    ContextInfo info;
    auto text = [](GLenum name) {
        // glGetString answers null on an error, and a std::string must not be built from null, so
        // that case becomes an empty string.
        const GLubyte* s = glGetString(name);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
    };
    info.glVersion = text(GL_VERSION);
    info.glRenderer = text(GL_RENDERER);
    EGLint version = 0;
    eglQueryContext(display_, context_, EGL_CONTEXT_CLIENT_VERSION, &version);
    info.clientVersion = version;
    // The depths are asked of GL rather than copied from the config request, because the chosen
    // config may have more bits than the minimums.
    glGetIntegerv(GL_RED_BITS, &info.redBits);
    glGetIntegerv(GL_GREEN_BITS, &info.greenBits);
    glGetIntegerv(GL_BLUE_BITS, &info.blueBits);
    glGetIntegerv(GL_ALPHA_BITS, &info.alphaBits);
    glGetIntegerv(GL_DEPTH_BITS, &info.depthBits);
    glGetIntegerv(GL_STENCIL_BITS, &info.stencilBits);
    info.surfacelessPlatform = surfaceless_;
    return info;
}

// ---------------------------------------------------------------------------------------------------
// Frames
// ---------------------------------------------------------------------------------------------------
void OffscreenTarget::beginFrame(Size designSize) {
    makeCurrent();
    renderer_->beginFrame(size_, designSize);
}

void OffscreenTarget::endFrame() {
    // Another target may have become current since beginFrame(), so the context is checked again
    // before the last batch goes out.
    makeCurrent();
    renderer_->endFrame();
}

// ---------------------------------------------------------------------------------------------------
// Read-back
// ---------------------------------------------------------------------------------------------------
std::vector<uint8_t> OffscreenTarget::readPixels() const {
    makeCurrent();
    // Quads still waiting in the renderer's batch have not reached GL and would be absent from the
    // picture without this flush.
    renderer_->flush();
    size_t row = size_t(width_) * 4;
    std::vector<uint8_t> bottomUp(row * size_t(height_));
    // A row is width * 4 bytes, a multiple of 4, so this alignment adds no padding and `row` is
    // the exact distance between rows.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> topDown(bottomUp.size());
    // GL returns the bottom row first. With a height of 3, output row 0 comes from row 2 and
    // output row 2 from row 0.
    for (int y = 0; y < height_; ++y)
        std::memcpy(&topDown[size_t(y) * row], &bottomUp[size_t(height_ - 1 - y) * row], row);
    return topDown;
}

Color4B OffscreenTarget::readPixel(int x, int y) const {
    makeCurrent();
    renderer_->flush();
    // GL leaves the values of pixels outside the surface undefined, so those coordinates get a
    // fixed answer. Valid x runs from 0 to width_ - 1.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color4B::TRANSPARENT;
    uint8_t p[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return Color4B{p[0], p[1], p[2], p[3]};
}

bool OffscreenTarget::writePNG(const std::string& path) const {
    return writeRgbaAsPNG(path, width_, height_, readPixels());
}

bool writeRgbaAsPNG(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    // The size must match exactly, as the loop below indexes without checks: 2 x 2 pixels need 16
    // bytes.
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) {
        log("PNG: nothing to write to %s", path.c_str());
        return false;
    }
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    // Drops each fourth byte: pixel 1 moves from bytes 4 to 6 into bytes 3 to 5, and its alpha in
    // byte 7 is skipped. The colours are not divided by alpha.
    for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i) {
        rgb[i * 3 + 0] = rgba[i * 4 + 0];
        rgb[i * 3 + 1] = rgba[i * 4 + 1];
        rgb[i * 3 + 2] = rgba[i * 4 + 2];
    }
    png_image image;
    // libpng's simplified API expects the structure zeroed, with only the version and the
    // picture's description filled in.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    // The stride is positive, so the first row in memory becomes the top row of the picture, which
    // is the order readPixels() returns.
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), width * 3, nullptr)) {
        log("PNG: cannot write %s: %s", path.c_str(), image.message);
        png_image_free(&image);
        return false;
    }
    return true;
}

}  // namespace stage
