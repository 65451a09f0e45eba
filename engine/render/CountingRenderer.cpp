// CountingRenderer: counts batches by the GLES2 backend's rules; see the header.
#include "engine/render/CountingRenderer.h"

#include <cassert>

namespace stage {

void CountingRenderer::beginFrame(Size, Size) {
    // recordQuads_ keeps its value, so recording switched on once carries over into later frames.
    stats_ = {};
    drawCalls_.clear();
    quads_.clear();
    clipStack_.clear();
    batchOpen_ = false;
}

void CountingRenderer::drawQuads(const Texture2D* texture, const Quad* quads, size_t count, BlendFunc blend) {
    if (count == 0) return;
    if (recordQuads_) quads_.insert(quads_.end(), quads, quads + count);
    stats_.quads += static_cast<unsigned>(count);
    bool marking = !clipStack_.empty() && clipStack_.back();
    // Splits what one batch cannot hold: 20000 quads with no batch open become draw calls of 16384
    // and 3616.
    while (count > 0) {
        // A full batch is refused here, so room below is at least 1 and the loop ends.
        bool joins = batchOpen_ && !drawCalls_.empty() && drawCalls_.back().texture == texture &&
                     drawCalls_.back().blend == blend && drawCalls_.back().quads < kMaxQuadsPerDrawCall;
        if (!joins) {
            // Depth and marking stay true for the whole entry, because every clipping call closes
            // the batch.
            drawCalls_.push_back({texture, blend, 0, getClipDepth(), marking});
            ++stats_.drawCalls;
            batchOpen_ = true;
        }
        size_t room = kMaxQuadsPerDrawCall - drawCalls_.back().quads;
        size_t taken = count < room ? count : room;
        drawCalls_.back().quads += static_cast<unsigned>(taken);
        count -= taken;
    }
}

void CountingRenderer::beginClipStencil(float) {
    breakBatch();
    clipStack_.push_back(true);
    ++stats_.clips;
}

void CountingRenderer::beginClipContent(bool) {
    assert(!clipStack_.empty() && "beginClipContent() needs a beginClipStencil() first");
    breakBatch();
    // With NDEBUG the assert is gone; this test keeps back() off an empty stack.
    if (!clipStack_.empty()) clipStack_.back() = false;
}

void CountingRenderer::endClip() {
    assert(!clipStack_.empty() && "endClip() without a clip");
    breakBatch();
    // Uncovers the enclosing clip's flag, so later draws count as marking again if that clip still
    // is.
    if (!clipStack_.empty()) clipStack_.pop_back();
}

}  // namespace stage
