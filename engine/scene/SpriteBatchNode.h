// SpriteBatchNode: a parent for many sprites of one texture (usually an atlas), kept for the game's
// structure: its children must be sprites of that texture.
//
// It draws its children as any node does. Batching itself is the renderer's: consecutive quads of one
// texture and blend function go out in one draw call, and the sprites of a batch node are consecutive
// by construction. The node itself draws nothing and has no size.
//
// A child that is not a sprite of the batch's texture is a programmer's mistake: it asserts, and in
// a build without assertions the child is refused (logged, not added).
// The checks are the batch's acceptsChild(), which Node asks on every addChild, so they hold also for a
// child added through a plain Node pointer to the batch.
// Depends on: Node, Sprite, Texture2D, TextureCache.
#pragma once

#include <string>

#include "engine/assets/Texture2D.h"
#include "engine/scene/Node.h"

namespace stage {

class SpriteBatchNode : public Node {
public:
    // The capacity is a hint of how many children to expect; null (and a log line) when the picture
    // cannot load.
    static RefPtr<SpriteBatchNode> create(const std::string& pictureFile, size_t capacity = kDefaultCapacity);
    static RefPtr<SpriteBatchNode> createWithTexture(RefPtr<Texture2D> texture, size_t capacity = kDefaultCapacity);

    SpriteBatchNode() = default;
    bool initWithTexture(RefPtr<Texture2D> texture, size_t capacity);

    Texture2D* getTexture() const { return texture_.get(); }

    std::string getDescription() const override { return "SpriteBatchNode"; }
    std::string getResourceName() const override { return resourceName_; }

    static constexpr size_t kDefaultCapacity = 29;

protected:
    // True when `child` is a sprite of this batch's texture; asserts (and logs) otherwise.
    bool acceptsChild(const Node& child) const override;

private:
    RefPtr<Texture2D> texture_;
    std::string resourceName_;
};

}  // namespace stage
