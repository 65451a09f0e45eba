// GLES2Renderer: the scene graph's renderer on OpenGL ES 2.0.
//
// Quads arrive in design points and are copied as they are into one vertex buffer; consecutive quads
// that share a texture and blend function go out as one glDrawElements. A batch breaks only on a
// texture change, a blend change, a clipping call, or when it holds kMaxQuadsPerDrawCall quads. The
// vertex shader maps the design space onto the whole surface (exact fit), so the same frame fills a
// target of the design size and a larger one alike.
//
// Colours are premultiplied end to end: textures hold premultiplied pixels, vertex colours are
// premultiplied, the fragment is texture * colour, and the default blend is (ONE, ONE_MINUS_SRC_ALPHA).
// A batch whose vertex colours are all opaque white (most sprites) is drawn with shaders that leave
// the colour out, which is the same picture for less work per pixel.
//
// Clipping uses one stencil bit per nesting level (8 levels with an 8-bit stencil). Marking a level
// clears its bit and sets it where the stencil nodes draw (with colour writes off; below an alpha
// threshold of 1 the fragment shader discards pixels at or below the threshold). Content then draws
// where every open level's bit is set (or clear, for an inverted level). Deeper nesting than the
// stencil has bits, or a surface without a stencil, draws the content unclipped and logs once.
//
// Textures are uploaded on first use and the GL texture is owned by the Texture2D (as its backend
// object): when the last owner lets go of the texture, its GL name is queued and deleted at the next
// flush, on the thread that renders. The CPU copy of the pixels is kept, so a texture can be uploaded
// again into another context (tests and tools make several) and alpha hit tests keep working.
//
// Frames: the host frames every frame with beginFrame()/endFrame() (engine/host/Frame.h does it for
// a Director frame); the renderer knows nothing of the scene or its frames. Drawing outside a frame
// is a programmer's mistake: it asserts, and in a release build the draw is dropped with one log line.
//
// NOTE: needs a current GLES2 context for its whole life and every call; main thread only.
// Internal to the engine and its hosts: the game draws through the scene graph.
// Depends on: Renderer.h, CountingRenderer.h (batch limit), engine/assets Texture2D, GLESv2.
#pragma once
#ifdef STAGE_PUBLIC_HEADERS_ONLY
#error "an engine-internal header (engine/<module>/internal/): the game includes public engine headers only"
#endif

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/CountingRenderer.h"
#include "engine/render/Renderer.h"

namespace stage {

class GLES2Renderer final : public Renderer {
public:
    // Compiles the shaders in the current context; null (and a log line) when that fails.
    static std::unique_ptr<GLES2Renderer> create();
    ~GLES2Renderer() override;
    GLES2Renderer(const GLES2Renderer&) = delete;
    GLES2Renderer& operator=(const GLES2Renderer&) = delete;

    void drawQuads(const Texture2D* texture, const Quad* quads, size_t count, BlendFunc blend) override;
    void beginClipStencil(float alphaThreshold) override;
    void beginClipContent(bool inverted) override;
    void endClip() override;
    // Sets the viewport to the whole surface, the projection to the design space, clears the colour.
    void beginFrame(Size surfacePixels, Size designSize) override;
    void endFrame() override;
    RenderStats getFrameStats() const override { return stats_; }

    // The colour beginFrame() clears to (opaque black unless set).
    void setClearColor(Color4F color) { clearColor_ = color; }
    // Submits the batch in progress (before reading pixels back).
    void flush();

    // The GL name of the texture, uploading it now if it has none in this renderer; 0 when it cannot
    // be uploaded. For tests and tools.
    unsigned getTextureName(const Texture2D* texture);
    int getStencilBits() const { return stencilBits_; }
    int getMaxTextureSize() const { return maxTextureSize_; }

private:
    struct ClipLevel {
        bool marking = true;   // between beginClipStencil and beginClipContent
        bool inverted = false;
        bool ignored = false;  // deeper than the stencil has bits: content unclipped, stencil dropped
        float alphaThreshold = 1.0f;
    };
    struct DeletionQueue;
    class TextureState;

    GLES2Renderer() = default;
    bool initialize();
    void applyClipState();
    bool droppingDraws() const;
    // False (asserting first) when called outside beginFrame()/endFrame().
    bool checkInFrame(const char* call);
    void deleteQueuedTextures();

    unsigned programPlain_ = 0;
    unsigned programAlphaTest_ = 0;
    unsigned programWhite_ = 0;  // for batches of untinted, opaque quads
    int plainProjection_ = -1, alphaProjection_ = -1, whiteProjection_ = -1, alphaThreshold_ = -1;
    bool colorArrayEnabled_ = true;
    unsigned vertexBuffer_ = 0;
    unsigned indexBuffer_ = 0;
    unsigned whiteTexture_ = 0;
    int stencilBits_ = 0;
    int maxTextureSize_ = 0;

    // The batch in progress: its key and its quads.
    std::vector<Quad> batch_;
    unsigned batchTexture_ = 0;
    BlendFunc batchBlend_;
    bool batchAllWhite_ = true;  // every vertex colour of the batch is opaque white

    float projection_[4] = {0, 0, -1.0f, -1.0f};   // set by beginFrame()
    float uploadedProjection_[4] = {0, 0, 0, 0};  // what the programs' u_projection holds
    Color4F clearColor_{0.0f, 0.0f, 0.0f, 1.0f};
    bool inFrame_ = false;
    bool warnedAboutClipDepth_ = false;
    bool warnedOutsideFrame_ = false;
    std::vector<ClipLevel> clips_;
    RenderStats stats_;
    uint64_t id_ = 0;  // tells this renderer's texture states from another's
    std::shared_ptr<DeletionQueue> deletions_;
};

}  // namespace stage
