// CountingRenderer: a renderer without a device, for headless hosts and tests.
//
// It batches exactly as the GLES2 backend does (a new draw call on a texture or blend change, after
// every clipping call, and when a batch reaches kMaxQuadsPerDrawCall quads), so the draw calls it
// counts are the ones the GPU would get. It can also keep every quad of the frame, so tests can check
// what was drawn where, in which order, without pixels.
// Depends on: Renderer.h only.
#pragma once

#include <vector>

#include "engine/render/Renderer.h"

namespace stage {

// The largest batch one draw call takes (16-bit indices: 4 vertices per quad, 65536 vertices).
inline constexpr size_t kMaxQuadsPerDrawCall = 16384;

class CountingRenderer final : public Renderer {
public:
    struct DrawCall {
        const Texture2D* texture = nullptr;  // for comparison only: not owned, may be gone later
        BlendFunc blend;
        unsigned quads = 0;
        unsigned clipDepth = 0;     // nesting level of clipping nodes at the time
        bool markingStencil = false;  // drawn between beginClipStencil and beginClipContent
    };

    void drawQuads(const Texture2D* texture, const Quad* quads, size_t count, BlendFunc blend) override;
    void beginClipStencil(float alphaThreshold) override;
    void beginClipContent(bool inverted) override;
    void endClip() override;
    void beginFrame(Size surfacePixels, Size designSize) override;
    void endFrame() override {}
    RenderStats getFrameStats() const override { return stats_; }

    // The draw calls of the frame so far, in order.
    const std::vector<DrawCall>& getDrawCalls() const { return drawCalls_; }
    // Keeps every quad drawn from now on (cleared by beginFrame).
    void setRecordingQuads(bool record) { recordQuads_ = record; }
    const std::vector<Quad>& getRecordedQuads() const { return quads_; }
    unsigned getClipDepth() const { return static_cast<unsigned>(clipStack_.size()); }

private:
    void breakBatch() { batchOpen_ = false; }

    RenderStats stats_;
    std::vector<DrawCall> drawCalls_;
    std::vector<Quad> quads_;
    std::vector<bool> clipStack_;  // per open clip: true while its stencil is being marked
    bool batchOpen_ = false;
    bool recordQuads_ = false;
};

}  // namespace stage
