// Scale9Sprite: a picture cut into nine parts so it can be stretched to any size without
// distorting its corners (panels, buttons).
//
// The picture is a rectangle of a texture (the whole picture file, a given rectangle of it, or a
// sprite frame, rotated frames included). The cap insets are the inner rectangle, in pixels of that
// rectangle from its top-left corner: the four corners outside it keep their size, the edges stretch
// along one axis, the centre along both. Zero insets mean the middle third each way.
//
// The content size (setPreferredSize() or setContentSize()) is the stretched size; it starts as the
// rectangle's own size. Smaller than the two caps together, the caps shrink in proportion and the
// centre vanishes. Colour and opacity tint it as a sprite; it draws its nine quads in one batch.
// Trimmed frames are stretched by their stored rectangle (the transparent trim is not restored).
// Depends on: Node, Texture2D, SpriteFrame, TextureCache, SpriteFrameCache, Renderer.h.
#pragma once

#include <string>

#include "engine/assets/SpriteFrame.h"
#include "engine/assets/Texture2D.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace stage {

class Scale9Sprite : public Node {
public:
    static RefPtr<Scale9Sprite> create();
    // Null (and a log line) when the picture cannot load.
    static RefPtr<Scale9Sprite> create(const std::string& pictureFile);
    static RefPtr<Scale9Sprite> create(const std::string& pictureFile, const Rect& rect);
    static RefPtr<Scale9Sprite> create(const std::string& pictureFile, const Rect& rect, const Rect& capInsets);
    static RefPtr<Scale9Sprite> createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);
    static RefPtr<Scale9Sprite> createWithSpriteFrameName(const std::string& frameName, const Rect& capInsets = Rect::ZERO);

    Scale9Sprite();
    bool init() override;
    bool initWithFile(const std::string& pictureFile, const Rect& rect, const Rect& capInsets);
    bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);

    void setSpriteFrame(SpriteFrame* frame);
    Texture2D* getTexture() const { return texture_.get(); }
    // The rectangle of the texture shown, in pixels from the top-left, unrotated size.
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rotated_; }
    // The size of the picture before stretching.
    Size getOriginalSize() const { return rect_.size; }

    void setCapInsets(const Rect& insets) { capInsets_ = insets; }
    const Rect& getCapInsets() const { return capInsets_; }
    // The inner rectangle actually used (the middle third when the insets are zero, clamped to the
    // picture).
    Rect getEffectiveCapInsets() const;
    float getInsetLeft() const { return getEffectiveCapInsets().getMinX(); }
    float getInsetTop() const { return getEffectiveCapInsets().getMinY(); }
    float getInsetRight() const { return rect_.size.width - getEffectiveCapInsets().getMaxX(); }
    float getInsetBottom() const { return rect_.size.height - getEffectiveCapInsets().getMaxY(); }

    void setPreferredSize(Size size) { setContentSize(size); }
    Size getPreferredSize() const { return getContentSize(); }

    void setBlendFunc(BlendFunc blend) { blend_ = blend; }
    BlendFunc getBlendFunc() const { return blend_; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;
    std::string getDescription() const override { return "Scale9Sprite"; }
    std::string getResourceName() const override { return resourceName_; }

private:
    void show(RefPtr<Texture2D> texture, const Rect& rect, bool rotated);
    // Texture coordinates of a point of the rectangle (pixels from its top-left corner).
    void uvAt(float fx, float fy, float& u, float& v) const;

    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool rotated_ = false;
    Rect capInsets_;
    BlendFunc blend_ = kBlendPremultiplied;
    std::string resourceName_;
};

}  // namespace stage
