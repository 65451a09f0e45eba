// The node-graph reader: parse, build, bind, notify (the order is explained in the header).
#include "engine/layout/NodeGraphReader.h"

#include <cassert>

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Node.h"

namespace stage {

namespace {

// One node made during a read, with what is needed to bind and notify it afterwards.
struct BuiltNode {
    RefPtr<Node> node;
    NodeLoader* loader;
    const NodeDescription* description;
};

const char* targetName(BindingTarget target) {
    return target == BindingTarget::Owner ? "owner" : "document root";
}

class GraphBuilder {
public:
    GraphBuilder(NodeLoaderLibrary& library, const std::string& nameForLog)
        : library_(library), nameForLog_(nameForLog) {}

    // Makes the node and its subtree; null (after a log line) when any of it cannot be made. Nodes are
    // recorded twice: in file order (a node before its children) for binding, and in the order their
    // subtrees are finished (children before their parent, siblings in file order) for notifying.
    RefPtr<Node> build(const NodeDescription& description) {
        NodeLoader* loader = findLoader(description);
        if (!loader) return nullptr;
        RefPtr<Node> node = loader->createNode(description);
        if (!node) {
            log("NodeGraphReader: cannot read %s: the loader for \"%s\" made no node", nameForLog_.c_str(),
                loaderName(description).c_str());
            return nullptr;
        }
        loader->applyProperties(*node, description);
        size_t index = built_.size();
        built_.push_back({node, loader, &description});
        for (const NodeDescription& childDescription : description.children) {
            RefPtr<Node> child = build(childDescription);
            if (!child) return nullptr;
            // Node::addChild would take anything; a menu counts on holding only items (Menu.h).
            if (dynamic_cast<Menu*>(node.get()) && !dynamic_cast<MenuItem*>(child.get())) {
                log("NodeGraphReader: cannot read %s: the loader for \"%s\" made no menu item for a menu",
                    nameForLog_.c_str(), loaderName(childDescription).c_str());
                return nullptr;
            }
            int z = child->getLocalZOrder();
            node->addChild(std::move(child), z);
        }
        finishedOrder_.push_back(index);
        return node;
    }

    const std::vector<BuiltNode>& built() const { return built_; }
    const std::vector<size_t>& finishedOrder() const { return finishedOrder_; }

private:
    std::string loaderName(const NodeDescription& description) const {
        if (!description.customClass.empty() && library_.getNodeLoader(description.customClass)) {
            return description.customClass;
        }
        return description.baseClass;
    }

    NodeLoader* findLoader(const NodeDescription& description) {
        if (!description.customClass.empty()) {
            if (NodeLoader* custom = library_.getNodeLoader(description.customClass)) return custom;
            log("NodeGraphReader: %s: no loader for class \"%s\", made as \"%s\"", nameForLog_.c_str(),
                description.customClass.c_str(), description.baseClass.c_str());
        }
        NodeLoader* base = library_.getNodeLoader(description.baseClass);
        if (!base) {
            log("NodeGraphReader: cannot read %s: no loader for class \"%s\"", nameForLog_.c_str(),
                description.baseClass.c_str());
        }
        return base;
    }

    NodeLoaderLibrary& library_;
    const std::string& nameForLog_;
    std::vector<BuiltNode> built_;
    std::vector<size_t> finishedOrder_;
};

}  // namespace

NodeGraphReader::NodeGraphReader(NodeLoaderLibrary* library, MemberVariableAssigner* assigner,
                                 SelectorResolver* resolver, NodeLoaderListener* listener)
    : library_(library), assigner_(assigner), resolver_(resolver), listener_(listener) {
    assert(library && "a NodeGraphReader needs a loader library to make nodes with");
}

RefPtr<Node> NodeGraphReader::readNodeGraphFromFile(const std::string& file, Ref* owner) {
    std::vector<uint8_t> bytes = FileUtils::getInstance().getDataFromFile(file);
    if (bytes.empty()) {
        log("NodeGraphReader: cannot read %s: the file is missing or empty", file.c_str());
        return nullptr;
    }
    return readNodeGraphFromData(bytes.data(), bytes.size(), owner, file);
}

RefPtr<Node> NodeGraphReader::readNodeGraphFromData(const uint8_t* data, size_t size, Ref* owner,
                                                    const std::string& nameForLog) {
    std::string reason;
    std::optional<NodeDescription> root = parseNodeGraph(data, size, &reason);
    if (!root) {
        log("NodeGraphReader: cannot read %s: %s", nameForLog.c_str(), reason.c_str());
        return nullptr;
    }
    return readNodeGraph(*root, owner, nameForLog);
}

RefPtr<Node> NodeGraphReader::readNodeGraph(const NodeDescription& rootDescription, Ref* owner,
                                            const std::string& nameForLog) {
    if (!library_) return nullptr;
    GraphBuilder builder(*library_, nameForLog);
    RefPtr<Node> root = builder.build(rootDescription);
    if (!root) return nullptr;
    // `built` holds a reference to every node until the end of this read, so callbacks below may
    // remove nodes from the tree without pulling them out from under the loops.
    const std::vector<BuiltNode>& built = builder.built();

    auto targetFor = [&](BindingTarget target) -> Ref* {
        return target == BindingTarget::DocumentRoot ? static_cast<Ref*>(root.get()) : owner;
    };

    for (const BuiltNode& entry : built) {
        const NodeDescription& d = *entry.description;
        if (d.memberTarget == BindingTarget::None) continue;
        Ref* target = targetFor(d.memberTarget);
        if (!target) {
            log("NodeGraphReader: %s: member \"%s\" is bound to the owner, but there is none", nameForLog.c_str(),
                d.memberName.c_str());
            continue;
        }
        bool assigned = false;
        if (auto* own = dynamic_cast<MemberVariableAssigner*>(target)) {
            assigned = own->onAssignMember(target, d.memberName, entry.node.get());
        }
        if (!assigned && assigner_) assigned = assigner_->onAssignMember(target, d.memberName, entry.node.get());
        if (!assigned) {
            log("NodeGraphReader: %s: nobody took member \"%s\" of the %s", nameForLog.c_str(), d.memberName.c_str(),
                targetName(d.memberTarget));
        }
    }

    for (const BuiltNode& entry : built) {
        const NodeDescription& d = *entry.description;
        if (d.handlerTarget == BindingTarget::None) continue;
        auto* item = dynamic_cast<MenuItem*>(entry.node.get());
        if (!item) {
            log("NodeGraphReader: %s: handler \"%s\" is on a node that is no menu item", nameForLog.c_str(),
                d.handlerName.c_str());
            continue;
        }
        Ref* target = targetFor(d.handlerTarget);
        if (!target) {
            log("NodeGraphReader: %s: handler \"%s\" is bound to the owner, but there is none", nameForLog.c_str(),
                d.handlerName.c_str());
            continue;
        }
        std::function<void(Ref*)> callback;
        if (auto* own = dynamic_cast<SelectorResolver*>(target)) {
            callback = own->onResolveMenuItemSelector(target, d.handlerName);
        }
        if (!callback && resolver_) callback = resolver_->onResolveMenuItemSelector(target, d.handlerName);
        if (!callback) {
            log("NodeGraphReader: %s: nobody resolved handler \"%s\" of the %s", nameForLog.c_str(),
                d.handlerName.c_str(), targetName(d.handlerTarget));
            continue;
        }
        item->setCallback(std::move(callback));
    }

    // Children before their parent, so a node hears that it is loaded only when everything under it
    // has heard; the root, finished last, hears last.
    for (size_t index : builder.finishedOrder()) {
        const BuiltNode& entry = built[index];
        if (auto* listener = dynamic_cast<NodeLoaderListener*>(entry.node.get())) {
            listener->onNodeLoaded(entry.node.get(), entry.loader);
        }
    }
    if (listener_) listener_->onNodeLoaded(root.get(), built.front().loader);
    return root;
}

}  // namespace stage
