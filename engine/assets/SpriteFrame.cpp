/*
 * Builds frames through create(), which refuses a null texture and moves the reference into the
 * new frame; createWithTexture() goes through the same check.
 */
#include "engine/assets/SpriteFrame.h"

#include "engine/base/Log.h"

namespace stage {

RefPtr<SpriteFrame> SpriteFrame::create(RefPtr<Texture2D> texture, const Rect& rectInPixels, bool rotated,
                                        const Vec2& offset, const Size& originalSize) {
    if (!texture) {
        log("SpriteFrame: no texture");
        return nullptr;
    }
    RefPtr<SpriteFrame> frame(new SpriteFrame());
    frame->texture_ = std::move(texture);
    frame->rect_ = rectInPixels;
    frame->rotated_ = rotated;
    frame->offset_ = offset;
    frame->originalSize_ = originalSize;
    return frame;
}

RefPtr<SpriteFrame> SpriteFrame::createWithTexture(RefPtr<Texture2D> texture, const Rect& rectInPixels) {
    // The rectangle's size in pixels is passed on unchanged as the original size in points.
    return create(std::move(texture), rectInPixels, false, Vec2::ZERO, rectInPixels.size);
}

}  // namespace stage
