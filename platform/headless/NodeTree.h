// NodeTree: looking at the scene graph the way a tester does — find the nodes that show a picture,
// and print the tree.
//
// Nodes are visited in tree order: a node, then its children by z-order (the order Node keeps them
// in). A node counts as visible when it and all its ancestors up to the root are visible; opacity
// does not count. The picture a node shows is Node::getResourceName() (a sprite's file or frame name,
// the frame an animation shows now).
// Depends on engine/scene only.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace stage {

class Node;

// The graph the player sees: the running scene, or while a transition runs, the scene coming in.
// Null before any scene runs.
Node* sceneRootForTools();

// Visible nodes under `root` (itself included) that show `resourceName`, in tree order.
std::vector<Node*> findVisibleNodesShowing(Node* root, const std::string& resourceName);

// The centre of the node's content box in world (design) coordinates.
Vec2 worldCentreOf(const Node* node);

// One line per node, indented two spaces per level:
//   Sprite tag=3 res="main/bg.png" pos=512.0,288.0 visible=1 opacity=255
// where pos is worldCentreOf(node), the point find prints and tapnode touches (not the anchor: a
// button's picture is anchored at its corner), and visible is the node's own flag.
std::string dumpNodeTree(const Node* root);

}  // namespace stage
