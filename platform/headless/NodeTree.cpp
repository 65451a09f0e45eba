// NodeTree: the walks that find the nodes showing a picture and print the tree (see NodeTree.h). Both
// recurse through getChildren(), so children come in z-order, as drawn; the search stops at the first
// invisible node of a branch, since nothing under it can be seen. While a transition runs, the tools
// look at the incoming scene.
#include "platform/headless/NodeTree.h"

#include "engine/base/Strings.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transition.h"

namespace stage {

namespace {

void collectShowing(Node* node, const std::string& name, std::vector<Node*>& out) {
    if (!node->isVisible()) return;
    if (node->getResourceName() == name) out.push_back(node);
    for (const auto& child : node->getChildren()) collectShowing(child.get(), name, out);
}

void dumpInto(const Node* node, int depth, std::string& out) {
    const Vec2 pos = worldCentreOf(node);
    out += std::string(static_cast<size_t>(depth) * 2, ' ');
    out += formatString("%s tag=%d res=\"%s\" pos=%.1f,%.1f visible=%d opacity=%d\n", node->getDescription().c_str(),
                        node->getTag(), node->getResourceName().c_str(), pos.x, pos.y, node->isVisible() ? 1 : 0,
                        static_cast<int>(node->getOpacity()));
    for (const auto& child : node->getChildren()) dumpInto(child.get(), depth + 1, out);
}

}  // namespace

Node* sceneRootForTools() {
    Scene* running = Director::getInstance()->getRunningScene();
    if (auto* transition = dynamic_cast<TransitionScene*>(running)) return transition->getInScene();
    return running;
}

std::vector<Node*> findVisibleNodesShowing(Node* root, const std::string& resourceName) {
    std::vector<Node*> found;
    if (root && !resourceName.empty()) collectShowing(root, resourceName, found);
    return found;
}

Vec2 worldCentreOf(const Node* node) {
    Size size = node->getContentSize();
    return node->convertToWorldSpace(Vec2{size.width / 2.0f, size.height / 2.0f});
}

std::string dumpNodeTree(const Node* root) {
    std::string out;
    if (root) dumpInto(root, 0, out);
    return out;
}

}  // namespace stage
