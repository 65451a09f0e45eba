// Sprite: a node that shows one picture, or one frame of an atlas, as a textured quad.
//
// What it shows is a texture and a rectangle of it (in texture pixels, origin at the top-left, the
// picture's own unrotated width and height), plus how that rectangle sits in the sprite's box:
//   - content size: the untrimmed size of the picture (a frame's original size);
//   - offset: a trimmed frame's rectangle is placed with its centre at the box centre plus the offset
//     (y up), so the visible pixels land where they were before the packer trimmed them;
//   - rotated: the atlas stores the frame turned 90 degrees clockwise (covering rect.height across and
//     rect.width down); the texture coordinates turn it back.
// Flipping mirrors the texture coordinates (and the trim offset) inside the box; a negative scale flips
// the node's transform instead, children included. The anchor is the centre by default.
//
// draw() submits one quad with the displayed colour and opacity, premultiplied (rgb * opacity / 255,
// a = opacity), through the sprite's blend function. A sprite with neither texture nor rectangle draws
// nothing; one with a rectangle but no texture draws a solid quad of its colour.
//
// getResourceName() is the name of what the sprite shows now (the scripted driver finds nodes by it):
// the picture file or sprite-frame name it was last given by name, or, after a frame set by pointer
// (an animation step), the name that frame has in the sprite-frame cache, so an animated sprite is
// found under the frame it shows. A frame the cache does not hold (an animation of whole pictures, a
// plain picture's frame put back when an animation ends) goes by its texture's path under the
// resources root, which is the picture's name as the game gave it; a sprite made from a bare texture
// reports the texture's path. The cache is searched only when the name is asked for, not at each
// animation step.
//
// Not here: batching (the renderer joins consecutive quads of one texture), polygon meshes, 3-D.
// Depends on: Node, Texture2D, SpriteFrame, TextureCache, SpriteFrameCache, Renderer.h.
#pragma once

#include <string>

#include "engine/assets/SpriteFrame.h"
#include "engine/assets/Texture2D.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace stage {

class Sprite : public Node {
public:
    // An empty sprite: no texture, size zero. Give it something to show with setSpriteFrame() or
    // setTexture().
    static RefPtr<Sprite> create();
    // The whole picture, loaded through the texture cache; null (and a log line) when it cannot load.
    static RefPtr<Sprite> create(const std::string& pictureFile);
    // A rectangle of the picture, in pixels from its top-left corner.
    static RefPtr<Sprite> create(const std::string& pictureFile, const Rect& rect);
    static RefPtr<Sprite> createWithTexture(RefPtr<Texture2D> texture);
    static RefPtr<Sprite> createWithTexture(RefPtr<Texture2D> texture, const Rect& rect, bool rotated = false);
    static RefPtr<Sprite> createWithSpriteFrame(SpriteFrame* frame);
    // Null (and a log line) when the sprite-frame cache has no frame of that name.
    static RefPtr<Sprite> createWithSpriteFrameName(const std::string& frameName);

    // Prefer the create functions; the constructor is public for createWithInit<T>() in game classes,
    // whose init() calls one of the initWith functions below.
    Sprite();
    bool init() override;
    bool initWithFile(const std::string& pictureFile);
    bool initWithFile(const std::string& pictureFile, const Rect& rect);
    bool initWithTexture(RefPtr<Texture2D> texture);
    bool initWithTexture(RefPtr<Texture2D> texture, const Rect& rect, bool rotated);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithSpriteFrameName(const std::string& frameName);

    // --- what it shows -------------------------------------------------------------------------
    // Shows the frame: its texture, rectangle, rotation, trim offset and original size.
    void setSpriteFrame(SpriteFrame* frame);
    // By name from the sprite-frame cache; a missing name is logged and the sprite keeps its frame.
    void setSpriteFrame(const std::string& frameName);
    // The frame the sprite shows; for a plain picture, a frame made of its texture and rectangle.
    // Null for an empty sprite.
    RefPtr<SpriteFrame> getSpriteFrame() const;
    // True when the sprite shows that frame (the same frame, or the same texture and rectangle).
    bool isFrameDisplayed(SpriteFrame* frame) const;

    // Keeps the rectangle; a sprite that had none takes the whole texture.
    void setTexture(RefPtr<Texture2D> texture);
    // The whole picture from the texture cache; a missing one is logged and the sprite is unchanged.
    void setTexture(const std::string& pictureFile);
    Texture2D* getTexture() const { return texture_.get(); }

    // The rectangle in texture pixels (top-left origin, unrotated size), no trim: the content size
    // becomes the rectangle's size, or `untrimmedSize` when given.
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, Size untrimmedSize);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rectRotated_; }
    // The trim offset of the frame shown (centre of the drawn rectangle minus centre of the box).
    Vec2 getOffsetPosition() const { return offset_; }

    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    void setFlippedY(bool flipped) { flippedY_ = flipped; }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    void setBlendFunc(BlendFunc blend) { blend_ = blend; }
    BlendFunc getBlendFunc() const { return blend_; }

    // The quad draw() submits, for a node-to-world transform: corners in world space, premultiplied
    // displayed colour, texture coordinates. Exposed for batching nodes and tests.
    Quad makeQuad(const AffineTransform& nodeToWorld) const;

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;
    std::string getDescription() const override { return "Sprite"; }
    std::string getResourceName() const override;

private:
    void showRect(const Rect& rect, bool rotated, Vec2 offset, Size untrimmedSize);

    RefPtr<Texture2D> texture_;
    RefPtr<SpriteFrame> frame_;  // the frame shown, when it was given one (or asked for one)
    Rect rect_;
    bool rectRotated_ = false;
    Vec2 offset_;
    bool flippedX_ = false;
    bool flippedY_ = false;
    BlendFunc blend_ = kBlendPremultiplied;
    std::string resourceName_;          // the name last given (file, frame name or texture path)
    // After a frame set by pointer: its name in the sprite-frame cache, looked up when first asked for.
    mutable bool frameNameLookedUp_ = true;
    mutable std::string frameName_;     // "" when the frame shown has no name of its own
};

// The premultiplied vertex colour of a node that shows `color` at `opacity`: rgb * opacity / 255
// (rounded), a = opacity. Shared by every node that submits quads.
Color4B premultipliedColor(Color3B color, uint8_t opacity);

}  // namespace stage
