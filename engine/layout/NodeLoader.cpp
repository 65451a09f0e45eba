// The properties every loader sets, and the loaders of the two plain container kinds, Node and Layer.
// The loaders of the kinds that show something are in DefaultNodeLoaders.cpp.
#include "engine/layout/NodeLoader.h"

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace stage {

void NodeLoader::applyProperties(Node& node, const NodeDescription& description) {
    applyNodeProperties(node, description.properties);
}

void NodeLoader::applyNodeProperties(Node& node, const NodeProperties& p) {
    // Size before anchor and position: they are independent values on a node, but a class that derives
    // something from its size (a colour layer's quad) should see the final size first.
    if (p.contentSize) node.setContentSize(*p.contentSize);
    if (p.anchorPoint) node.setAnchorPoint(*p.anchorPoint);
    if (p.position) node.setPosition(*p.position);
    if (p.scale) node.setScale(p.scale->x, p.scale->y);
    if (p.rotation) node.setRotation(*p.rotation);
    if (p.visible) node.setVisible(*p.visible);
    if (p.tag) node.setTag(*p.tag);
    if (p.zOrder) node.setLocalZOrder(*p.zOrder);
    if (p.opacity) node.setOpacity(*p.opacity);
    if (p.color) node.setColor(*p.color);
}

RefPtr<Node> PlainNodeLoader::createNode(const NodeDescription&) { return Node::create(); }

RefPtr<Node> LayerLoader::createNode(const NodeDescription&) { return Layer::create(); }

}  // namespace stage
