// NodeGraphReader: builds a node tree from a node-graph file and binds it to the game's code.
//
// Reading happens in four steps, and nothing of the game's is called before the file has been read
// whole and every node made:
//   1. Parse. The bytes are checked completely (NodeGraphFormat.h). A malformed or truncated file gives
//      a log line "NodeGraphReader: cannot read NAME: REASON" and a null node.
//   2. Build. Each node is made by the loader registered under its custom class name, or, when there
//      is no custom class or no loader for it, by the loader of its base class; the loader sets its
//      properties and the reader adds its children in file order. A loader that makes no node, or
//      that makes something other than a menu item for a child of a menu, fails the whole read (log
//      line, null), and the nodes made so far are released: no owner ever holds a member of a layout
//      that did not load.
//   3. Bind: first every member, then every menu-item handler, each in file order (a node before its
//      children, siblings in order). A member names the document root or the owner as its target; if
//      that target itself implements MemberVariableAssigner it is asked first, then the reader's
//      assigner. A menu item's handler is resolved the same way through SelectorResolver, and the
//      function it gives becomes the item's callback. A name nobody takes, and a binding to the owner
//      when there is none, is logged and skipped.
//   4. Notify. onNodeLoaded goes to every node that implements NodeLoaderListener, children before
//      their parent, so the root comes last among them; then the reader's listener hears about the
//      root. The tree is kept alive while the notifications run, so a listener may rearrange it.
//
// The reader holds no state between reads and may be reused, also from inside a notification.
// Depends on the scene graph, FileUtils and the log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/layout/NodeGraphCallbacks.h"
#include "engine/layout/NodeLoaderLibrary.h"

namespace stage {

class NodeGraphReader {
public:
    // The assigner, resolver and listener are not owned and must outlive the reads; each may be null.
    explicit NodeGraphReader(NodeLoaderLibrary* library, MemberVariableAssigner* assigner = nullptr,
                             SelectorResolver* resolver = nullptr, NodeLoaderListener* listener = nullptr);

    // Reads a file through FileUtils' search paths; a missing file is a log line and null.
    RefPtr<Node> readNodeGraphFromFile(const std::string& file, Ref* owner = nullptr);
    // Reads a file held in memory; `nameForLog` names it in log lines.
    RefPtr<Node> readNodeGraphFromData(const uint8_t* data, size_t size, Ref* owner = nullptr,
                                       const std::string& nameForLog = "(data)");
    RefPtr<Node> readNodeGraphFromData(const std::vector<uint8_t>& bytes, Ref* owner = nullptr,
                                       const std::string& nameForLog = "(data)") {
        return readNodeGraphFromData(bytes.data(), bytes.size(), owner, nameForLog);
    }

    // Builds and binds a tree that is already parsed (steps 2 to 4 above).
    RefPtr<Node> readNodeGraph(const NodeDescription& root, Ref* owner = nullptr,
                               const std::string& nameForLog = "(description)");

    NodeLoaderLibrary* getNodeLoaderLibrary() const { return library_.get(); }

private:
    RefPtr<NodeLoaderLibrary> library_;
    MemberVariableAssigner* assigner_;
    SelectorResolver* resolver_;
    NodeLoaderListener* listener_;
};

}  // namespace stage
