// Node loaders: the objects that make the nodes of a layout, one kind of node each.
//
// A loader makes a node from what the file says about it (createNode) and then sets the file's
// properties on it (applyProperties). The engine has a default loader for each base class a file may
// name; a game class gets its own loader by deriving from the loader of its base class and overriding
// createNode, e.g.
//
//     class Doctor1Load : public LayerLoader {
//         RefPtr<Node> createNode(const NodeDescription&) override { return Doctor1::create(); }
//     };
//
// and registering it in a NodeLoaderLibrary under the custom class name the file gives the node.
// Pictures are looked up through the texture and sprite-frame caches; a picture that cannot be found is
// logged and the node is made without it, so the rest of the layout still loads and binds.
// Depends on the scene graph and the asset caches.
#pragma once

#include "engine/base/Ref.h"
#include "engine/layout/NodeGraphFormat.h"

namespace stage {

class Node;

class NodeLoader : public Ref {
public:
    // Makes the node `description` stands for, or null when it cannot be made (the reader then gives
    // up on the whole file). Children are not made here; the reader adds them.
    virtual RefPtr<Node> createNode(const NodeDescription& description) = 0;

    // Sets the properties the file gives on a node this loader made: position, anchor point, content
    // size, scale, rotation, visible, tag, z-order, opacity and colour, each only when present.
    // Overrides that add their own call this first.
    virtual void applyProperties(Node& node, const NodeDescription& description);

protected:
    NodeLoader() = default;
    // Sets each property that is present.
    static void applyNodeProperties(Node& node, const NodeProperties& properties);
};

// "Node": a plain node.
class PlainNodeLoader : public NodeLoader {
public:
    static RefPtr<PlainNodeLoader> loader() { return makeRef<PlainNodeLoader>(); }
    RefPtr<Node> createNode(const NodeDescription& description) override;
};

// "Layer".
class LayerLoader : public NodeLoader {
public:
    static RefPtr<LayerLoader> loader() { return makeRef<LayerLoader>(); }
    RefPtr<Node> createNode(const NodeDescription& description) override;
};

// "LayerColor": colour and opacity from the properties (white and opaque when absent), size from the
// content size (the design space when absent).
class LayerColorLoader : public NodeLoader {
public:
    static RefPtr<LayerColorLoader> loader() { return makeRef<LayerColorLoader>(); }
    RefPtr<Node> createNode(const NodeDescription& description) override;
};

// "Sprite": from a picture file or a sprite-frame name; an empty name, or a picture that cannot be
// found, gives a sprite with no picture (the latter with a log line).
class SpriteLoader : public NodeLoader {
public:
    static RefPtr<SpriteLoader> loader() { return makeRef<SpriteLoader>(); }
    RefPtr<Node> createNode(const NodeDescription& description) override;
};

// "Menu": an empty menu; its items are the node's children in the file.
class MenuLoader : public NodeLoader {
public:
    static RefPtr<MenuLoader> loader() { return makeRef<MenuLoader>(); }
    RefPtr<Node> createNode(const NodeDescription& description) override;
};

// "MenuItemImage": normal, selected and disabled pictures (files or frames; a missing one is logged
// and left out). Its callback is bound by the reader from the handler name.
class MenuItemImageLoader : public NodeLoader {
public:
    static RefPtr<MenuItemImageLoader> loader() { return makeRef<MenuItemImageLoader>(); }
    RefPtr<Node> createNode(const NodeDescription& description) override;
};

// "Label": text in a system font at a size. A label measures itself from its text, so the content
// size a layout gives it becomes its dimensions: the box its text wraps and aligns in.
class LabelLoader : public NodeLoader {
public:
    static RefPtr<LabelLoader> loader() { return makeRef<LabelLoader>(); }
    RefPtr<Node> createNode(const NodeDescription& description) override;
    void applyProperties(Node& node, const NodeDescription& description) override;
};

}  // namespace stage
