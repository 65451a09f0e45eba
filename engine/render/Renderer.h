// The renderer interface the scene graph draws through.
//
// Nodes submit quads already transformed to world (design-space) coordinates, with premultiplied
// vertex colours. A backend batches consecutive quads that share a texture and blend function into one
// draw call; it breaks a batch only on a texture, blend or clipping change. Clipping uses a stencil:
// everything drawn between beginClipStencil() and beginClipContent() only marks the stencil (pixels
// whose alpha is above the threshold), everything drawn after beginClipContent() and before endClip()
// shows only inside the mark (or only outside it when inverted). Clips nest.
//
// Alpha threshold: a value of 1 or more (the default of a clipping node) lets every covered pixel of
// the stencil count; below 1, only pixels whose alpha is strictly above the threshold count.
//
// A host frames each frame with beginFrame()/endFrame() (engine/host/Frame.h around a Director frame):
// the design space (designSize, origin at the bottom left) is stretched over the whole surface (exact
// fit), the surface is cleared, and endFrame() submits what is still batched. getFrameStats() reports
// the draw calls of the last frame. A renderer knows nothing of the scene that draws through it.
//
// This header has no link dependency: the scene module draws through it; the backends are chosen by
// the host: the counting one (CountingRenderer.h, no device) and the GLES2 one (internal/).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/Types.h"

namespace stage {

class Texture2D;

struct Vertex {
    Vec2 position;  // world coordinates, design points
    Color4B color;  // premultiplied by its own alpha
    float u = 0.0f, v = 0.0f;
};

// Corners of one textured rectangle. Drawn as two triangles (bl, br, tl) and (br, tr, tl).
struct Quad {
    Vertex bl, br, tl, tr;
};

// Blend factors as OpenGL enumerants, the values particle files store.
struct BlendFunc {
    uint32_t src = 1;       // GL_ONE
    uint32_t dst = 0x0303;  // GL_ONE_MINUS_SRC_ALPHA
    constexpr bool operator==(const BlendFunc&) const = default;

    static constexpr uint32_t ZERO = 0, ONE = 1, SRC_ALPHA = 0x0302, ONE_MINUS_SRC_ALPHA = 0x0303,
                              DST_ALPHA = 0x0304, ONE_MINUS_DST_ALPHA = 0x0305, SRC_COLOR = 0x0300,
                              ONE_MINUS_SRC_COLOR = 0x0301, DST_COLOR = 0x0306,
                              ONE_MINUS_DST_COLOR = 0x0307;
};
inline constexpr BlendFunc kBlendPremultiplied{BlendFunc::ONE, BlendFunc::ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc kBlendAdditive{BlendFunc::SRC_ALPHA, BlendFunc::ONE};

// What a backend submitted in one frame.
struct RenderStats {
    unsigned drawCalls = 0;  // batches sent to the device
    unsigned quads = 0;
    unsigned clips = 0;      // beginClipStencil calls
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // Quads with a texture (u, v in 0..1, v = 0 at the top row of the picture), or solid colour when
    // texture is null.
    virtual void drawQuads(const Texture2D* texture, const Quad* quads, size_t count, BlendFunc blend) = 0;

    virtual void beginClipStencil(float alphaThreshold) = 0;
    virtual void beginClipContent(bool inverted) = 0;
    virtual void endClip() = 0;

    // A new frame on a surface of `surfacePixels`, the design space of `designSize` points stretched
    // over all of it. Backends without a surface only reset their counts.
    virtual void beginFrame(Size /*surfacePixels*/, Size /*designSize*/) {}
    // Submits everything still batched; the frame's stats are final afterwards.
    virtual void endFrame() {}
    // The counts of the frame in progress, or of the last one after endFrame().
    virtual RenderStats getFrameStats() const { return {}; }
};

}  // namespace stage
