// The three ways a game class takes part in reading a layout: it receives the nodes the file names
// (MemberVariableAssigner), supplies the callbacks for the file's menu-item handlers
// (SelectorResolver), and hears when the whole graph is built (NodeLoaderListener).
//
// A node class built from a layout, or the owner passed to the reader, implements these itself (the
// reader finds them with dynamic_cast) and answers before the reader's own assigner or resolver. The
// rules for who is asked, and when, are in NodeGraphReader.h. Interfaces only; no dependencies beyond
// the scene graph's Node and Ref.
#pragma once

#include <functional>
#include <string>

#include "engine/base/Ref.h"

namespace stage {

class Node;
class NodeLoader;

class MemberVariableAssigner {
public:
    virtual ~MemberVariableAssigner() = default;
    // `target` is the object the member is bound to (the document root or the owner); `node` the node
    // the file names. Returns true when the name was taken; false lets the next assigner try.
    virtual bool onAssignMember(Ref* target, const std::string& memberName, Node* node) = 0;
};

class SelectorResolver {
public:
    virtual ~SelectorResolver() = default;
    // The callback for a menu item's handler name on `target`, or an empty function when this
    // resolver does not know the name. The callback receives the menu item.
    virtual std::function<void(Ref*)> onResolveMenuItemSelector(Ref* target, const std::string& selectorName) = 0;
};

class NodeLoaderListener {
public:
    virtual ~NodeLoaderListener() = default;
    // The whole graph is built and bound; `loader` is the loader that made `node`.
    virtual void onNodeLoaded(Node* node, NodeLoader* loader) = 0;
};

}  // namespace stage
