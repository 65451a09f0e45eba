// SpriteFrame: one picture inside a texture (usually an atlas), as a sprite shows it.
//
// rect       the frame's area in the texture, in pixels, origin at the top-left of the texture, with
//            the frame's own (unrotated) width and height.
// rotated    true when the packer stored the frame turned 90 degrees clockwise: it then covers
//            rect.height pixels across and rect.width pixels down in the texture, starting at
//            rect.origin. Whoever draws it turns it back.
// offset     centre of the trimmed picture minus centre of the untrimmed one, in points, y up.
// originalSize  the untrimmed size in points; a sprite showing the frame has this content size.
// The frame holds its texture, so the texture lives at least as long as any frame of it.
// Depends on: Texture2D, engine/base.
#pragma once

#include "engine/assets/Texture2D.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace stage {

class SpriteFrame : public Ref {
public:
    // Null (with a log line) when there is no texture.
    static RefPtr<SpriteFrame> create(RefPtr<Texture2D> texture, const Rect& rectInPixels, bool rotated,
                                      const Vec2& offset, const Size& originalSize);
    // A whole, untrimmed, unrotated frame: offset 0, original size = rect size.
    static RefPtr<SpriteFrame> createWithTexture(RefPtr<Texture2D> texture, const Rect& rectInPixels);

    Texture2D* getTexture() const { return texture_.get(); }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    const Vec2& getOffset() const { return offset_; }
    const Size& getOriginalSize() const { return originalSize_; }

private:
    SpriteFrame() = default;

    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

}  // namespace stage
