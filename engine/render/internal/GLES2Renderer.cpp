// GLES2Renderer: batching, stencil clipping and texture upload on OpenGL ES 2.0; see the header.
#include "engine/render/internal/GLES2Renderer.h"

#include <GLES2/gl2.h>

#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <mutex>

#include "engine/assets/Texture2D.h"
#include "engine/base/Log.h"

namespace stage {

static_assert(sizeof(Vertex) == 20, "Vertex is uploaded as it is: 2 floats, 4 bytes, 2 floats");
static_assert(offsetof(Vertex, color) == 8 && offsetof(Vertex, u) == 12, "Vertex layout");
static_assert(sizeof(Quad) == 4 * sizeof(Vertex), "Quad is four vertices, nothing else");

namespace {

// ---------------------------------------------------------------------------------------------------
// Shaders (GLSL ES 1.00)
// ---------------------------------------------------------------------------------------------------
const char* const kVertexShader = R"(
attribute vec2 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform vec4 u_projection;  // xy: 2 / design size, zw: -1
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* const kFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// The common case, a batch whose quads are all untinted and opaque (colour 255, 255, 255, 255): no
// colour to pass or multiply, which spares the rasteriser a varying per pixel.
const char* const kWhiteVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
uniform vec4 u_projection;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);
    v_texCoord = a_texCoord;
}
)";

const char* const kWhiteFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

const char* const kAlphaTestFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_alphaThreshold;
void main() {
    vec4 color = texture2D(u_texture, v_texCoord) * v_color;
    if (color.a <= u_alphaThreshold) discard;
    gl_FragColor = color;
}
)";

enum Attribute : GLuint { kPosition = 0, kColor = 1, kTexCoord = 2 };

GLuint compileShader(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        glGetShaderInfoLog(shader, sizeof info, nullptr, info);
        log("GLES2Renderer: shader does not compile: %s", info);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint linkProgram(const char* fragmentSource, const char* vertexSource = kVertexShader) {
    GLuint vs = compileShader(GL_VERTEX_SHADER, vertexSource);
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, fragmentSource);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glBindAttribLocation(program, kPosition, "a_position");
    glBindAttribLocation(program, kColor, "a_color");
    glBindAttribLocation(program, kTexCoord, "a_texCoord");
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        glGetProgramInfoLog(program, sizeof info, nullptr, info);
        log("GLES2Renderer: shaders do not link: %s", info);
        glDeleteProgram(program);
        return 0;
    }
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
    return program;
}

std::atomic<uint64_t> nextRendererId{1};

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Texture ownership
// ---------------------------------------------------------------------------------------------------

// GL names of textures whose Texture2D is gone, deleted at the renderer's next flush. A texture may
// die anywhere (a cache purge, the end of a scene), possibly when no context is current; the name
// is only queued there.
struct GLES2Renderer::DeletionQueue {
    std::mutex mutex;
    std::vector<GLuint> names;
};

// Sets the bound texture's filtering: linear when smooth, the nearest pixel when sharp.
static void applyFilter(bool antiAliased) {
    const GLint filter = antiAliased ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

class GLES2Renderer::TextureState final : public TextureBackendObject {
public:
    TextureState(GLuint name, uint64_t rendererId, std::weak_ptr<DeletionQueue> queue)
        : name_(name), rendererId_(rendererId), queue_(std::move(queue)) {}
    ~TextureState() override {
        // The renderer (and with it its context) may be gone: then the name went with the context.
        if (auto queue = queue_.lock(); queue && name_ != 0) {
            std::lock_guard lock(queue->mutex);
            queue->names.push_back(name_);
        }
    }
    GLuint name() const { return name_; }
    uint64_t rendererId() const { return rendererId_; }
    // The filtering the GL texture was last given (the texture's own setting may have changed since).
    bool antiAliased = true;

private:
    GLuint name_;
    uint64_t rendererId_;
    std::weak_ptr<DeletionQueue> queue_;
};

// ---------------------------------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------------------------------
std::unique_ptr<GLES2Renderer> GLES2Renderer::create() {
    std::unique_ptr<GLES2Renderer> renderer(new GLES2Renderer());
    if (!renderer->initialize()) return nullptr;
    return renderer;
}

bool GLES2Renderer::initialize() {
    id_ = nextRendererId++;
    deletions_ = std::make_shared<DeletionQueue>();
    programPlain_ = linkProgram(kFragmentShader);
    programAlphaTest_ = linkProgram(kAlphaTestFragmentShader);
    programWhite_ = linkProgram(kWhiteFragmentShader, kWhiteVertexShader);
    if (!programPlain_ || !programAlphaTest_ || !programWhite_) return false;
    plainProjection_ = glGetUniformLocation(programPlain_, "u_projection");
    whiteProjection_ = glGetUniformLocation(programWhite_, "u_projection");
    alphaProjection_ = glGetUniformLocation(programAlphaTest_, "u_projection");
    alphaThreshold_ = glGetUniformLocation(programAlphaTest_, "u_alphaThreshold");

    glGetIntegerv(GL_STENCIL_BITS, &stencilBits_);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    if (stencilBits_ > 8) stencilBits_ = 8;

    // One index buffer for the largest batch: quad k is (4k, 4k+1, 4k+2) and (4k+1, 4k+3, 4k+2).
    std::vector<GLushort> indices(kMaxQuadsPerDrawCall * 6);
    for (size_t k = 0; k < kMaxQuadsPerDrawCall; ++k) {
        GLushort v = static_cast<GLushort>(k * 4);
        GLushort* i = &indices[k * 6];
        i[0] = v; i[1] = v + 1; i[2] = v + 2;
        i[3] = v + 1; i[4] = v + 3; i[5] = v + 2;
    }
    glGenBuffers(1, &indexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLushort)), indices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &vertexBuffer_);

    // Solid-colour quads sample a white pixel, so one shader serves both kinds.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);

    batch_.reserve(1024);
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        log("GLES2Renderer: GL error 0x%04x while setting up", error);
        return false;
    }
    return true;
}

GLES2Renderer::~GLES2Renderer() {
    // Textures that outlive the renderer keep a state whose queue has expired: their names go with
    // the context. The ones queued already are deleted now.
    if (deletions_) deleteQueuedTextures();
    if (programPlain_) glDeleteProgram(programPlain_);
    if (programAlphaTest_) glDeleteProgram(programAlphaTest_);
    if (programWhite_) glDeleteProgram(programWhite_);
    if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
    if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
    if (whiteTexture_) glDeleteTextures(1, &whiteTexture_);
}

// ---------------------------------------------------------------------------------------------------
// Frames
// ---------------------------------------------------------------------------------------------------
void GLES2Renderer::beginFrame(Size surfacePixels, Size designSize) {
    if (inFrame_) endFrame();
    if (designSize.empty()) designSize = kDefaultDesignSize;
    projection_[0] = 2.0f / designSize.width;
    projection_[1] = 2.0f / designSize.height;
    projection_[2] = -1.0f;
    projection_[3] = -1.0f;
    stats_ = {};
    clips_.clear();
    batch_.clear();
    inFrame_ = true;
    deleteQueuedTextures();

    // The whole state this renderer relies on, set afresh each frame: nothing else may have left the
    // context as we did.
    glViewport(0, 0, GLsizei(surfacePixels.width), GLsizei(surfacePixels.height));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DITHER);
    glEnable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    glDisable(GL_STENCIL_TEST);
    glClearColor(clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
    // Only colour: depth is never used, and each clipping level clears its own stencil bit when it
    // begins, so a frame without clipping never pays for a stencil clear (on a software rasteriser
    // that is as much work again as the colour clear).
    glClear(GL_COLOR_BUFFER_BIT);

    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glEnableVertexAttribArray(kPosition);
    // The colour array is switched on and off by flush() as batches need it (see colorArrayEnabled_).
    if (colorArrayEnabled_) glEnableVertexAttribArray(kColor);
    else glDisableVertexAttribArray(kColor);
    glEnableVertexAttribArray(kTexCoord);
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
    glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glActiveTexture(GL_TEXTURE0);
    // Uniforms stay with their program: set them again only when the design size changed.
    if (std::memcmp(uploadedProjection_, projection_, sizeof projection_) != 0) {
        std::memcpy(uploadedProjection_, projection_, sizeof projection_);
        glUseProgram(programAlphaTest_);
        glUniform4fv(alphaProjection_, 1, projection_);
        glUseProgram(programWhite_);
        glUniform4fv(whiteProjection_, 1, projection_);
        glUseProgram(programPlain_);
        glUniform4fv(plainProjection_, 1, projection_);
    }
}

void GLES2Renderer::endFrame() {
    if (!inFrame_) return;
    flush();
    // A clipping node left open (a programmer's mistake) must not clip the next frame's clear.
    assert(clips_.empty() && "every beginClipStencil() needs its endClip() within the frame");
    clips_.clear();
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Hands the frame to the driver. An offscreen surface has no swap that would do it, and a
    // software rasteriser then keeps every frame's commands queued: memory grows with each frame.
    // (A flush, not a finish: the CPU goes on with the next frame while this one is drawn.)
    glFlush();
    inFrame_ = false;
}

// ---------------------------------------------------------------------------------------------------
// Quads and batches
// ---------------------------------------------------------------------------------------------------
unsigned GLES2Renderer::getTextureName(const Texture2D* texture) {
    if (!texture) return whiteTexture_;
    auto* state = dynamic_cast<TextureState*>(texture->getBackendObject());
    if (state && state->rendererId() == id_) {
        if (state->name() != 0 && state->antiAliased != texture->isAntiAliased()) {
            // The batch binds its texture again when it draws, so this binding disturbs nothing.
            glBindTexture(GL_TEXTURE_2D, state->name());
            applyFilter(texture->isAntiAliased());
            state->antiAliased = texture->isAntiAliased();
        }
        return state->name();
    }

    // Not uploaded yet, or uploaded into another renderer's context: upload here. A texture that cannot
    // be uploaded gets a state with no name, so it is logged once and then skipped quietly.
    auto* mutableTexture = const_cast<Texture2D*>(texture);
    int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
    if (!texture->hasPixels() || size_t(w) * size_t(h) * 4 != texture->getPixels().size()) {
        log("GLES2Renderer: texture %s has no pixels to upload", texture->getPath().c_str());
        mutableTexture->setBackendObject(std::make_unique<TextureState>(0, id_, deletions_));
        return 0;
    }
    if (w > maxTextureSize_ || h > maxTextureSize_) {
        log("GLES2Renderer: texture %s is %dx%d, larger than this GPU's %d", texture->getPath().c_str(), w, h,
            maxTextureSize_);
        mutableTexture->setBackendObject(std::make_unique<TextureState>(0, id_, deletions_));
        return 0;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    applyFilter(texture->isAntiAliased());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Row 0 of the picture is the top row and goes first, so v = 0 samples the top: as Renderer.h says.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texture->getPixels().data());
    // The backend object is a cache of the texture's own GPU copy; attaching it does not change what
    // the texture shows, hence the const_cast.
    auto uploaded = std::make_unique<TextureState>(name, id_, deletions_);
    uploaded->antiAliased = texture->isAntiAliased();
    mutableTexture->setBackendObject(std::move(uploaded));
    mutableTexture->pixelsUploaded();
    return name;
}

bool GLES2Renderer::checkInFrame(const char* call) {
    assert(inFrame_ && "draw only between beginFrame() and endFrame(): the host frames every frame");
    if (inFrame_) return true;
    // Without a frame the GL state this renderer relies on was never set: nothing can be drawn.
    if (!warnedOutsideFrame_) {
        log("GLES2Renderer: %s outside beginFrame()/endFrame(): dropped", call);
        warnedOutsideFrame_ = true;
    }
    return false;
}

void GLES2Renderer::drawQuads(const Texture2D* texture, const Quad* quads, size_t count, BlendFunc blend) {
    if (!checkInFrame("drawQuads") || count == 0 || droppingDraws()) return;
    unsigned name = getTextureName(texture);
    if (name == 0) return;  // logged by getTextureName
    stats_.quads += static_cast<unsigned>(count);
    while (count > 0) {
        if (!batch_.empty() && (name != batchTexture_ || !(blend == batchBlend_) || batch_.size() >= kMaxQuadsPerDrawCall))
            flush();
        if (batch_.empty()) batchAllWhite_ = true;
        batchTexture_ = name;
        batchBlend_ = blend;
        size_t room = kMaxQuadsPerDrawCall - batch_.size();
        size_t taken = count < room ? count : room;
        for (size_t i = 0; i < taken && batchAllWhite_; ++i) {
            const Quad& q = quads[i];
            batchAllWhite_ = q.bl.color == Color4B::WHITE && q.br.color == Color4B::WHITE && q.tl.color == Color4B::WHITE &&
                             q.tr.color == Color4B::WHITE;
        }
        batch_.insert(batch_.end(), quads, quads + taken);
        quads += taken;
        count -= taken;
    }
}

void GLES2Renderer::flush() {
    if (batch_.empty()) return;
    const ClipLevel* top = clips_.empty() ? nullptr : &clips_.back();
    bool alphaTest = top && top->marking && !top->ignored && top->alphaThreshold < 1.0f;
    bool white = !alphaTest && batchAllWhite_;
    if (alphaTest) {
        glUseProgram(programAlphaTest_);
        glUniform1f(alphaThreshold_, top->alphaThreshold);
    } else {
        glUseProgram(white ? programWhite_ : programPlain_);
    }
    if (white == colorArrayEnabled_) {
        colorArrayEnabled_ = !white;
        if (white) glDisableVertexAttribArray(kColor);
        else glEnableVertexAttribArray(kColor);
    }
    glBindTexture(GL_TEXTURE_2D, batchTexture_);
    glBlendFunc(batchBlend_.src, batchBlend_.dst);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(batch_.size() * sizeof(Quad)), batch_.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, GLsizei(batch_.size() * 6), GL_UNSIGNED_SHORT, nullptr);
    ++stats_.drawCalls;
    batch_.clear();
    deleteQueuedTextures();
}

void GLES2Renderer::deleteQueuedTextures() {
    std::vector<GLuint> names;
    {
        std::lock_guard lock(deletions_->mutex);
        names.swap(deletions_->names);
    }
    if (!names.empty()) glDeleteTextures(GLsizei(names.size()), names.data());
}

// ---------------------------------------------------------------------------------------------------
// Clipping
// ---------------------------------------------------------------------------------------------------
bool GLES2Renderer::droppingDraws() const {
    // The stencil shapes of a clip we cannot honour must not show on screen.
    return !clips_.empty() && clips_.back().ignored && clips_.back().marking;
}

void GLES2Renderer::beginClipStencil(float alphaThreshold) {
    if (!checkInFrame("beginClipStencil")) return;
    flush();
    ++stats_.clips;
    ClipLevel level;
    level.alphaThreshold = alphaThreshold;
    size_t honoured = 0;
    for (const ClipLevel& c : clips_) honoured += c.ignored ? 0 : 1;
    if (honoured >= size_t(stencilBits_)) {
        level.ignored = true;
        if (!warnedAboutClipDepth_) {
            log("GLES2Renderer: %d clipping levels open and %d stencil bits: drawing unclipped", int(honoured),
                stencilBits_);
            warnedAboutClipDepth_ = true;
        }
    }
    clips_.push_back(level);
    if (!level.ignored) {
        // Start this level's bit from zero, everywhere.
        GLuint bit = 1u << honoured;
        glStencilMask(bit);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
    }
    applyClipState();
}

void GLES2Renderer::beginClipContent(bool inverted) {
    assert(!clips_.empty() && "beginClipContent() needs a beginClipStencil() first");
    if (clips_.empty()) return;
    flush();
    clips_.back().marking = false;
    clips_.back().inverted = inverted;
    applyClipState();
}

void GLES2Renderer::endClip() {
    assert(!clips_.empty() && "endClip() without a clip");
    if (clips_.empty()) return;
    flush();
    clips_.pop_back();
    applyClipState();
}

void GLES2Renderer::applyClipState() {
    // The honoured levels, innermost last; level k owns stencil bit k.
    GLuint ref = 0, mask = 0, bit = 1;
    const ClipLevel* top = nullptr;
    GLuint topBit = 0;
    for (const ClipLevel& c : clips_) {
        if (c.ignored) continue;
        top = &c;
        topBit = bit;
        if (!c.marking) {
            mask |= bit;
            if (!c.inverted) ref |= bit;
        }
        bit <<= 1;
    }
    if (!top) {
        glDisable(GL_STENCIL_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        return;
    }
    glEnable(GL_STENCIL_TEST);
    if (top->marking) {
        // Marks the bit wherever the stencil nodes cover (and survive the alpha test), within the
        // levels around it; nothing reaches the colour buffer.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glStencilMask(topBit);
        glStencilFunc(GL_EQUAL, GLint(ref | topBit), mask);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    } else {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilMask(0);
        glStencilFunc(GL_EQUAL, GLint(ref), mask);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    }
}

}  // namespace stage
