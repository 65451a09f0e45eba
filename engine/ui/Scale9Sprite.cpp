// Scale9Sprite: nine quads of one picture; see the header.
#include "engine/ui/Scale9Sprite.h"

#include <algorithm>

#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"

namespace stage {

// Cuts a picture into a three by three grid and stretches it over the node's content size, keeping
// the corners unstretched where there is room. The creators and initialisers lead to show(), which
// stores the texture, its rect and its rotation and takes the rect's size as the content size.
// draw() then works from that state on each call: getEffectiveCapInsets() gives the cuts in
// picture pixels, and uvAt() turns them into texture coordinates. Nothing is cached, so a new size
// or frame needs no rebuild.
Scale9Sprite::Scale9Sprite() { setAnchorPoint(Vec2::ANCHOR_MIDDLE); }

bool Scale9Sprite::init() { return true; }

// Without a texture the sprite is still a usable node with a size; draw() just returns early.
RefPtr<Scale9Sprite> Scale9Sprite::create() { return makeRef<Scale9Sprite>(); }

RefPtr<Scale9Sprite> Scale9Sprite::create(const std::string& pictureFile) {
    // An empty rect stands for the whole picture, and zero insets for cuts at the thirds.
    return create(pictureFile, Rect::ZERO, Rect::ZERO);
}

RefPtr<Scale9Sprite> Scale9Sprite::create(const std::string& pictureFile, const Rect& rect) {
    return create(pictureFile, rect, Rect::ZERO);
}

RefPtr<Scale9Sprite> Scale9Sprite::create(const std::string& pictureFile, const Rect& rect, const Rect& capInsets) {
    RefPtr<Scale9Sprite> s = makeRef<Scale9Sprite>();
    if (!s->initWithFile(pictureFile, rect, capInsets)) return nullptr;
    return s;
}

RefPtr<Scale9Sprite> Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    RefPtr<Scale9Sprite> s = makeRef<Scale9Sprite>();
    if (!s->initWithSpriteFrame(frame, capInsets)) return nullptr;
    return s;
}

RefPtr<Scale9Sprite> Scale9Sprite::createWithSpriteFrameName(const std::string& frameName, const Rect& capInsets) {
    RefPtr<SpriteFrame> frame = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
    if (!frame) {
        log("Scale9Sprite: no sprite frame named %s", frameName.c_str());
        return nullptr;
    }
    RefPtr<Scale9Sprite> s = createWithSpriteFrame(frame, capInsets);
    // Initialising from the frame has already recorded the texture's path, so the frame name has
    // to replace it afterwards.
    if (s) s->resourceName_ = frameName;
    return s;
}

bool Scale9Sprite::initWithFile(const std::string& pictureFile, const Rect& rect, const Rect& capInsets) {
    RefPtr<Texture2D> texture = TextureCache::getInstance().addImage(pictureFile);
    if (!texture) {
        log("Scale9Sprite: cannot load %s", pictureFile.c_str());
        return false;
    }
    Rect r = rect.size.empty() ? Rect{Vec2::ZERO, texture->getContentSize()} : rect;
    // The insets count from the top-left corner of the rect, not of the texture; uvAt() adds the
    // rect's origin later.
    capInsets_ = capInsets;
    resourceName_ = pictureFile;
    show(texture, r, false);
    return true;
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    // setSpriteFrame() ignores such a frame silently, so it must be caught here for the creators
    // to return null.
    if (!frame || !frame->getTexture()) {
        log("Scale9Sprite: no sprite frame to show");
        return false;
    }
    capInsets_ = capInsets;
    setSpriteFrame(frame);
    return true;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame || !frame->getTexture()) return;
    // Only the first frame names the resource; later frames change the picture and keep the name
    // and the insets.
    if (resourceName_.empty()) resourceName_ = frame->getTexture()->getPath();
    show(frame->getTexture(), frame->getRect(), frame->isRotated());
}

void Scale9Sprite::show(RefPtr<Texture2D> texture, const Rect& rect, bool rotated) {
    texture_ = std::move(texture);
    rect_ = rect;
    rotated_ = rotated;
    // The rect's size is that of the upright picture even when it is stored rotated. It replaces
    // the content size set before.
    setContentSize(rect.size);
}

Rect Scale9Sprite::getEffectiveCapInsets() const {
    float w = rect_.size.width, h = rect_.size.height;
    // Both size and origin must be zero to get thirds. An empty size at (10, 10) is a real cut
    // with a middle of no width.
    if (capInsets_.size.empty() && capInsets_.origin == Vec2::ZERO) return Rect{w / 3.0f, h / 3.0f, w / 3.0f, h / 3.0f};
    float x0 = std::clamp(capInsets_.getMinX(), 0.0f, w), y0 = std::clamp(capInsets_.getMinY(), 0.0f, h);
    // The lower bound x0 keeps the width from going negative. In a picture 30 wide, insets from 10
    // to 50 end at 30, which leaves no right cap.
    float x1 = std::clamp(capInsets_.getMaxX(), x0, w), y1 = std::clamp(capInsets_.getMaxY(), y0, h);
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

void Scale9Sprite::uvAt(float fx, float fy, float& u, float& v) const {
    float tw = float(texture_->getPixelsWide()), th = float(texture_->getPixelsHigh());
    // A rotated 30 by 50 picture at (10, 20) covers 50 by 30 texture pixels: its top-left point
    // maps to (60, 20) and its bottom-right to (10, 50), before dividing by the texture size.
    if (rotated_) {
        // Stored turned clockwise: the picture's point (x, y) is at (height - y, x) of the footprint.
        u = (rect_.origin.x + (rect_.size.height - fy)) / tw;
        v = (rect_.origin.y + fx) / th;
    } else {
        u = (rect_.origin.x + fx) / tw;
        v = (rect_.origin.y + fy) / th;
    }
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (!texture_ || rect_.size.empty()) return;
    Size box = getContentSize();
    if (box.empty()) return;
    Rect inner = getEffectiveCapInsets();
    // Picture pixels, top-left origin: column edges x, row edges y (top to bottom).
    float px[4] = {0.0f, inner.getMinX(), inner.getMaxX(), rect_.size.width};
    float py[4] = {0.0f, inner.getMinY(), inner.getMaxY(), rect_.size.height};
    // Node points, bottom-left origin: the caps keep their size, scaled down together when the box is
    // smaller than both caps.
    float left = px[1], right = px[3] - px[2], top = py[1], bottom = py[3] - py[2];
    // Caps of 20 and 20 in a box 30 wide are scaled by 0.75 to 15 each, leaving no middle. The box
    // is not empty here, so the division happens only with a positive sum.
    float sx = left + right > box.width ? box.width / (left + right) : 1.0f;
    float sy = top + bottom > box.height ? box.height / (top + bottom) : 1.0f;
    // Caps of 10 and 20 in a box 100 wide give the edges 0, 10, 80 and 100.
    float nx[4] = {0.0f, left * sx, box.width - right * sx, box.width};
    float ny[4] = {box.height, box.height - top * sy, bottom * sy, 0.0f};  // row edges, top to bottom

    Color4B color = premultipliedColor(getDisplayedColor(), getDisplayedOpacity());
    Quad quads[9];
    size_t n = 0;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // The row test is reversed because ny falls from top to bottom.
            if (nx[col + 1] <= nx[col] || ny[row] <= ny[row + 1]) continue;  // a part with no area
            // A middle without pixels can still have room in the box; it is left as a gap, as
            // there is nothing to stretch.
            if (px[col + 1] <= px[col] || py[row + 1] <= py[row]) continue;
            Quad& q = quads[n++];
            // One index picks both the node edge and the picture edge, so neighbouring parts get
            // identical positions along their shared edge.
            auto corner = [&](Vertex& vtx, int c, int r) {
                vtx.position = nodeToWorld.apply(Vec2{nx[c], ny[r]});
                vtx.color = color;
                uvAt(px[c], py[r], vtx.u, vtx.v);
            };
            corner(q.tl, col, row);
            corner(q.tr, col + 1, row);
            corner(q.bl, col, row + 1);
            corner(q.br, col + 1, row + 1);
        }
    }
    // Skipped parts leave no holes in the array, so the first n quads are the ones to draw.
    renderer.drawQuads(texture_.get(), quads, n, blend_);
}

}  // namespace stage
