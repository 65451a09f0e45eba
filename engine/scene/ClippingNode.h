// ClippingNode: draws its children only inside (or, inverted, only outside) the shape of a stencil
// node.
//
// The stencil is any node (usually a sprite), placed in the clipping node's own space. It is not a
// child: it is never drawn on screen and is not found by getChildren() or tags, but it enters, exits
// and is cleaned up with the clipping node, so actions run on it (a stencil that moves reveals the
// content bit by bit). Its getParent() stays null.
//
// Alpha threshold: 1 (the default) lets the stencil's whole quads count, transparent pixels included;
// below 1, only the stencil's pixels whose alpha is above the threshold count, so threshold 0 clips to
// the visible shape of a picture.
//
// visit(), with a stencil: Renderer::beginClipStencil(threshold), the stencil's visit under this
// node's transform, Renderer::beginClipContent(inverted), this node's own drawing and its children as
// a plain node draws them, Renderer::endClip(). Without a stencil it is a plain node: children are
// drawn unclipped. An invisible stencil marks nothing, so the content shows nowhere (or, inverted,
// everywhere).
// Depends on: Node, Renderer.h.
#pragma once

#include "engine/scene/Node.h"

namespace stage {

class ClippingNode : public Node {
public:
    static RefPtr<ClippingNode> create();
    static RefPtr<ClippingNode> create(RefPtr<Node> stencil);

    ClippingNode() = default;
    bool init() override { return true; }
    bool init(RefPtr<Node> stencil);

    // Replaces the stencil; the old one exits if it was running, the new one enters if this node runs.
    void setStencil(RefPtr<Node> stencil);
    Node* getStencil() const { return stencil_.get(); }

    void setInverted(bool inverted) { inverted_ = inverted; }
    bool isInverted() const { return inverted_; }
    void setAlphaThreshold(float threshold) { alphaThreshold_ = threshold; }
    float getAlphaThreshold() const { return alphaThreshold_; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;

    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;
    std::string getDescription() const override { return "ClippingNode"; }

private:
    RefPtr<Node> stencil_;
    bool inverted_ = false;
    float alphaThreshold_ = 1.0f;
};

}  // namespace stage
