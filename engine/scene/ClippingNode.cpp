// ClippingNode: the stencil's share of the node lifecycle, and the clipped visit; the contract is in
// ClippingNode.h. The stencil is not a child, so every lifecycle call (enter, exit, the transition
// hooks, cleanup) is passed on to it here by hand: after this node's own on the way in, before it on
// the way out. A stencil replaced while running leaves the running state before the new one enters.
// Without a stencil, visit() is a plain node visit.
#include "engine/scene/ClippingNode.h"

#include <utility>

#include "engine/render/Renderer.h"

namespace stage {

RefPtr<ClippingNode> ClippingNode::create() { return createWithInit<ClippingNode>(); }

RefPtr<ClippingNode> ClippingNode::create(RefPtr<Node> stencil) {
    RefPtr<ClippingNode> node(new ClippingNode());
    if (!node->init(std::move(stencil))) return nullptr;
    return node;
}

bool ClippingNode::init(RefPtr<Node> stencil) {
    setStencil(std::move(stencil));
    return true;
}

void ClippingNode::setStencil(RefPtr<Node> stencil) {
    if (stencil == stencil_) return;
    RefPtr<Node> old = std::move(stencil_);
    if (old && old->isRunning()) {
        old->onExitTransitionDidStart();
        old->onExit();
    }
    stencil_ = std::move(stencil);
    if (stencil_ && isRunning()) {
        stencil_->onEnter();
        stencil_->onEnterTransitionDidFinish();
    }
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_ && !stencil_->isRunning()) stencil_->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (stencil_) stencil_->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
    if (stencil_) stencil_->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (stencil_) stencil_->cleanup();
    Node::cleanup();
}

void ClippingNode::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!isVisible()) return;
    if (!stencil_) {
        Node::visit(renderer, parentToWorld);
        return;
    }
    AffineTransform world = getNodeToParentTransform().concat(parentToWorld);
    renderer.beginClipStencil(alphaThreshold_);
    stencil_->visit(renderer, world);
    renderer.beginClipContent(inverted_);
    Node::visit(renderer, parentToWorld);
    renderer.endClip();
}

}  // namespace stage
