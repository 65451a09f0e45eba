// Sprite: what a sprite shows (texture, rectangle, rotation, trim offset), the name it goes by, and its
// one quad; the geometry and naming rules are in Sprite.h. Also premultipliedColor(), shared by every
// node that submits quads. A frame set by pointer is held by reference (it may be the only holder of
// its texture), and its name is looked up in the frame cache lazily, in getResourceName(), so an
// animation step costs no search. Every change of what is shown resets that looked-up name; most go
// through showRect().
#include "engine/scene/Sprite.h"

#include <cassert>
#include <utility>

#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/base/Strings.h"

namespace stage {

Color4B premultipliedColor(Color3B color, uint8_t opacity) {
    auto scale = [opacity](uint8_t c) { return static_cast<uint8_t>((unsigned(c) * opacity + 127) / 255); };
    return Color4B(scale(color.r), scale(color.g), scale(color.b), opacity);
}

// ---------------------------------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------------------------------
Sprite::Sprite() { setAnchorPoint(Vec2::ANCHOR_MIDDLE); }

RefPtr<Sprite> Sprite::create() { return createWithInit<Sprite>(); }

RefPtr<Sprite> Sprite::create(const std::string& pictureFile) {
    RefPtr<Sprite> sprite(new Sprite());
    if (!sprite->initWithFile(pictureFile)) return nullptr;
    return sprite;
}

RefPtr<Sprite> Sprite::create(const std::string& pictureFile, const Rect& rect) {
    RefPtr<Sprite> sprite(new Sprite());
    if (!sprite->initWithFile(pictureFile, rect)) return nullptr;
    return sprite;
}

RefPtr<Sprite> Sprite::createWithTexture(RefPtr<Texture2D> texture) {
    RefPtr<Sprite> sprite(new Sprite());
    if (!sprite->initWithTexture(std::move(texture))) return nullptr;
    return sprite;
}

RefPtr<Sprite> Sprite::createWithTexture(RefPtr<Texture2D> texture, const Rect& rect, bool rotated) {
    RefPtr<Sprite> sprite(new Sprite());
    if (!sprite->initWithTexture(std::move(texture), rect, rotated)) return nullptr;
    return sprite;
}

RefPtr<Sprite> Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    RefPtr<Sprite> sprite(new Sprite());
    if (!sprite->initWithSpriteFrame(frame)) return nullptr;
    return sprite;
}

RefPtr<Sprite> Sprite::createWithSpriteFrameName(const std::string& frameName) {
    RefPtr<Sprite> sprite(new Sprite());
    if (!sprite->initWithSpriteFrameName(frameName)) return nullptr;
    return sprite;
}

bool Sprite::init() { return true; }

bool Sprite::initWithFile(const std::string& pictureFile) {
    RefPtr<Texture2D> texture = pictureFile.empty() ? nullptr : TextureCache::getInstance().addImage(pictureFile);
    if (!texture) {
        log("Sprite: cannot load %s", pictureFile.c_str());
        return false;
    }
    Size size = texture->getContentSize();
    initWithTexture(std::move(texture), Rect(0, 0, size.width, size.height), false);
    resourceName_ = pictureFile;
    return true;
}

bool Sprite::initWithFile(const std::string& pictureFile, const Rect& rect) {
    RefPtr<Texture2D> texture = pictureFile.empty() ? nullptr : TextureCache::getInstance().addImage(pictureFile);
    if (!texture) {
        log("Sprite: cannot load %s", pictureFile.c_str());
        return false;
    }
    initWithTexture(std::move(texture), rect, false);
    resourceName_ = pictureFile;
    return true;
}

bool Sprite::initWithTexture(RefPtr<Texture2D> texture) {
    if (!texture) {
        log("Sprite: no texture");
        return false;
    }
    Size size = texture->getContentSize();
    return initWithTexture(std::move(texture), Rect(0, 0, size.width, size.height), false);
}

bool Sprite::initWithTexture(RefPtr<Texture2D> texture, const Rect& rect, bool rotated) {
    if (!texture) {
        log("Sprite: no texture");
        return false;
    }
    resourceName_ = texture->getPath();
    texture_ = std::move(texture);
    frame_ = nullptr;
    showRect(rect, rotated, Vec2::ZERO, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        log("Sprite: no sprite frame");
        return false;
    }
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) {
    RefPtr<SpriteFrame> frame = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
    if (!frame) {
        log("Sprite: no sprite frame %s", frameName.c_str());
        return false;
    }
    setSpriteFrame(frame.get());
    resourceName_ = frameName;
    frameNameLookedUp_ = true;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// What it shows
// ---------------------------------------------------------------------------------------------------
void Sprite::showRect(const Rect& rect, bool rotated, Vec2 offset, Size untrimmedSize) {
    // Whatever is shown now goes by the name last given, unless setSpriteFrame(SpriteFrame*) says
    // otherwise after this.
    frameNameLookedUp_ = true;
    frameName_.clear();
    rect_ = rect;
    rectRotated_ = rotated;
    offset_ = offset;
    setContentSize(untrimmedSize);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    assert(frame && "setSpriteFrame needs a frame");
    if (!frame) return;
    RefPtr<SpriteFrame> keep(frame);  // the old frame may be the only holder of this one's texture
    texture_ = frame->getTexture();
    frame_ = std::move(keep);
    showRect(frame->getRect(), frame->isRotated(), frame->getOffset(), frame->getOriginalSize());
    frameNameLookedUp_ = false;  // the frame's name, if the cache has it, is found when asked for
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    RefPtr<SpriteFrame> frame = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
    if (!frame) {
        log("Sprite: no sprite frame %s", frameName.c_str());
        return;
    }
    setSpriteFrame(frame.get());
    resourceName_ = frameName;
    frameNameLookedUp_ = true;
}

std::string Sprite::getResourceName() const {
    if (!frameNameLookedUp_) {
        frameNameLookedUp_ = true;
        frameName_.clear();
        const SpriteFrameCache& cache = SpriteFrameCache::getInstance();
        // The name last given is the likely one (an animation that put its first frame back).
        if (cache.getSpriteFrameByName(resourceName_).get() == frame_.get()) return resourceName_;
        for (const std::string& name : cache.getSpriteFrameNames()) {
            if (cache.getSpriteFrameByName(name).get() == frame_.get()) {
                frameName_ = name;
                break;
            }
        }
        // A frame the cache does not hold was made from a picture's texture (an animation of whole
        // pictures, or a plain picture put back): it goes by that picture's name, which is its path
        // under the resources root, as the game names it.
        if (frameName_.empty() && frame_ && frame_->getTexture()) {
            frameName_ = frame_->getTexture()->getPath();
            const std::string root = FileUtils::getInstance().getResourceRoot();
            if (!root.empty() && startsWith(frameName_, root)) frameName_.erase(0, root.size());
        }
    }
    return frameName_.empty() ? resourceName_ : frameName_;
}

RefPtr<SpriteFrame> Sprite::getSpriteFrame() const {
    if (frame_) return frame_;
    if (!texture_) return nullptr;
    return SpriteFrame::create(texture_, rect_, rectRotated_, offset_, getContentSize());
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    if (!frame) return false;
    if (frame == frame_.get()) return true;
    return frame->getTexture() == texture_.get() && frame->getRect() == rect_ &&
           frame->isRotated() == rectRotated_ && frame->getOffset() == offset_;
}

void Sprite::setTexture(RefPtr<Texture2D> texture) {
    bool hadRect = !rect_.size.empty();
    texture_ = std::move(texture);
    frame_ = nullptr;
    frameNameLookedUp_ = true;
    frameName_.clear();
    if (!hadRect && texture_) {
        Size size = texture_->getContentSize();
        showRect(Rect(0, 0, size.width, size.height), false, Vec2::ZERO, size);
    }
    if (texture_) resourceName_ = texture_->getPath();
}

void Sprite::setTexture(const std::string& pictureFile) {
    RefPtr<Texture2D> texture = pictureFile.empty() ? nullptr : TextureCache::getInstance().addImage(pictureFile);
    if (!texture) {
        log("Sprite: cannot load %s", pictureFile.c_str());
        return;
    }
    Size size = texture->getContentSize();
    texture_ = std::move(texture);
    frame_ = nullptr;
    showRect(Rect(0, 0, size.width, size.height), false, Vec2::ZERO, size);
    resourceName_ = pictureFile;
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, Size untrimmedSize) {
    frame_ = nullptr;
    showRect(rect, rotated, Vec2::ZERO, untrimmedSize);
}

// ---------------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------------
Quad Sprite::makeQuad(const AffineTransform& nodeToWorld) const {
    Size box = getContentSize();
    Size drawn = rect_.size;
    // A flip mirrors the picture inside its box, so the trimmed rectangle moves to the mirrored place.
    Vec2 offset{flippedX_ ? -offset_.x : offset_.x, flippedY_ ? -offset_.y : offset_.y};
    float x0 = (box.width - drawn.width) * 0.5f + offset.x;
    float y0 = (box.height - drawn.height) * 0.5f + offset.y;
    float x1 = x0 + drawn.width;
    float y1 = y0 + drawn.height;

    Quad q;
    q.bl.position = nodeToWorld.apply(Vec2{x0, y0});
    q.br.position = nodeToWorld.apply(Vec2{x1, y0});
    q.tl.position = nodeToWorld.apply(Vec2{x0, y1});
    q.tr.position = nodeToWorld.apply(Vec2{x1, y1});

    Color4B color = premultipliedColor(getDisplayedColor(), getDisplayedOpacity());
    q.bl.color = q.br.color = q.tl.color = q.tr.color = color;

    if (texture_) {
        float w = static_cast<float>(texture_->getPixelsWide());
        float h = static_cast<float>(texture_->getPixelsHigh());
        if (w > 0 && h > 0) {
            // The rectangle's footprint in the atlas: turned frames cover height across, width down.
            float across = rectRotated_ ? drawn.height : drawn.width;
            float down = rectRotated_ ? drawn.width : drawn.height;
            float left = rect_.origin.x / w, right = (rect_.origin.x + across) / w;
            float top = rect_.origin.y / h, bottom = (rect_.origin.y + down) / h;
            auto set = [](Vertex& v, float u, float vv) { v.u = u; v.v = vv; };
            if (rectRotated_) {
                // Stored turned clockwise: the picture's top-left corner sits at the footprint's
                // top-right, its top-right at the bottom-right, and so on round.
                set(q.tl, right, top);
                set(q.tr, right, bottom);
                set(q.br, left, bottom);
                set(q.bl, left, top);
            } else {
                set(q.tl, left, top);
                set(q.tr, right, top);
                set(q.br, right, bottom);
                set(q.bl, left, bottom);
            }
            auto swapUv = [](Vertex& a, Vertex& b) {
                std::swap(a.u, b.u);
                std::swap(a.v, b.v);
            };
            if (flippedX_) {
                swapUv(q.bl, q.br);
                swapUv(q.tl, q.tr);
            }
            if (flippedY_) {
                swapUv(q.bl, q.tl);
                swapUv(q.br, q.tr);
            }
        }
    }
    return q;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (rect_.size.empty()) return;
    Quad quad = makeQuad(nodeToWorld);
    renderer.drawQuads(texture_.get(), &quad, 1, blend_);
}

}  // namespace stage
