// LayerColor: a layer that fills its content box with one colour.
//
// The colour is the node's colour and the alpha its opacity (so fades and tints act on it as on any
// node); draw() submits one untextured quad over the content box, premultiplied, with the layer's
// blend function. Its children draw over it as usual. Like every layer it ignores its anchor for its
// position: the position is the bottom-left corner of the filled box.
//
// Game layers derive from it and call initWithColor() from their own creation.
// Depends on: Layer, Renderer.h.
#pragma once

#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"

namespace stage {

class LayerColor : public Layer {
public:
    // Transparent black over the whole design space.
    static RefPtr<LayerColor> create();
    // The colour over the whole design space.
    static RefPtr<LayerColor> create(Color4B color);
    static RefPtr<LayerColor> create(Color4B color, float width, float height);

    LayerColor() = default;
    bool init() override;
    virtual bool initWithColor(Color4B color);
    virtual bool initWithColor(Color4B color, float width, float height);

    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);

    void setBlendFunc(BlendFunc blend) { blend_ = blend; }
    BlendFunc getBlendFunc() const { return blend_; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;
    std::string getDescription() const override { return "LayerColor"; }

private:
    BlendFunc blend_ = kBlendPremultiplied;
};

}  // namespace stage
