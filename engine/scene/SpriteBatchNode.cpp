// SpriteBatchNode: loading its texture and refusing children that are not sprites of it; see
// SpriteBatchNode.h. There is no batching code here on purpose: the renderer merges consecutive quads
// of one texture. The capacity argument is accepted for the game's calls but not used.
#include "engine/scene/SpriteBatchNode.h"

#include <cassert>
#include <utility>

#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"

namespace stage {

RefPtr<SpriteBatchNode> SpriteBatchNode::create(const std::string& pictureFile, size_t capacity) {
    RefPtr<Texture2D> texture = pictureFile.empty() ? nullptr : TextureCache::getInstance().addImage(pictureFile);
    if (!texture) {
        log("SpriteBatchNode: cannot load %s", pictureFile.c_str());
        return nullptr;
    }
    RefPtr<SpriteBatchNode> batch = createWithTexture(std::move(texture), capacity);
    if (batch) batch->resourceName_ = pictureFile;
    return batch;
}

RefPtr<SpriteBatchNode> SpriteBatchNode::createWithTexture(RefPtr<Texture2D> texture, size_t capacity) {
    RefPtr<SpriteBatchNode> batch(new SpriteBatchNode());
    if (!batch->initWithTexture(std::move(texture), capacity)) return nullptr;
    return batch;
}

bool SpriteBatchNode::initWithTexture(RefPtr<Texture2D> texture, size_t /*capacity*/) {
    if (!texture) {
        log("SpriteBatchNode: no texture");
        return false;
    }
    resourceName_ = texture->getPath();
    texture_ = std::move(texture);
    return true;
}

bool SpriteBatchNode::acceptsChild(const Node& child) const {
    const auto* sprite = dynamic_cast<const Sprite*>(&child);
    assert(sprite && "a sprite batch node holds only sprites");
    assert((!sprite || sprite->getTexture() == texture_.get()) && "a batched sprite must use the batch's texture");
    if (!sprite || sprite->getTexture() != texture_.get()) {
        log("SpriteBatchNode: refused a child that is not a sprite of %s", resourceName_.c_str());
        return false;
    }
    return true;
}

}  // namespace stage
