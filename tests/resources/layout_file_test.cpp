// The generated layout files, read back with the engine's own node-graph parser: the episode selector
// has the root class, members and handlers the game binds, and the pictures it names exist.
#include <gtest/gtest.h>

#include <set>

#include "engine/layout/NodeGraphFormat.h"
#include "tests/resources/ResourceFiles.h"

using namespace restest;

namespace {

// Parses the generated selector layout and compares it with fixed expectations. The recursive walk
// flattens the node tree into a map of members, a set of handler names and a list of picture
// files, checking each binding's target on the way; the test then judges the three collections.
// The map points into the parsed tree, so the tree must outlive it.
void collect(const stage::NodeDescription& n, std::map<std::string, const stage::NodeDescription*>& members,
             std::set<std::string>& handlers, std::vector<std::string>& pictures) {
    if (!n.memberName.empty()) {
        EXPECT_EQ(n.memberTarget, stage::BindingTarget::DocumentRoot) << n.memberName << " binds to the SelectButton root";
        members[n.memberName] = &n;
    }
    if (!n.handlerName.empty()) {
        EXPECT_EQ(n.handlerTarget, stage::BindingTarget::DocumentRoot) << n.handlerName;
        handlers.insert(n.handlerName);
    }
    // One image source covers all three picture names of a node, so names from another source are
    // not looked up as files.
    for (const std::string* p : {&n.image, &n.selectedImage, &n.disabledImage}) {
        if (!p->empty() && n.imageSource == stage::ImageSource::File) pictures.push_back(*p);
    }
    for (const auto& c : n.children) collect(c, members, handlers, pictures);
}

}  // namespace

TEST(LayoutFiles, TheEpisodeSelectorBindsWhatTheGameAsksFor) {
    auto path = resolve("doctor/SelectButton.ccbi");
    ASSERT_TRUE(path);
    std::string bytes = readFile(*path);
    std::string error;
    auto root = stage::parseNodeGraph(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &error);
    ASSERT_TRUE(root) << error;
    EXPECT_EQ(root->customClass, "SelectButton");
    std::map<std::string, const stage::NodeDescription*> members;
    std::set<std::string> handlers;
    std::vector<std::string> pictures;
    collect(*root, members, handlers, pictures);
    // Stops the test if the name is missing, since members["button"] would then insert a null
    // pointer and the next line would follow it.
    ASSERT_TRUE(members.count("button"));
    EXPECT_EQ(members["button"]->baseClass, "Sprite");
    for (const char* item : {"item1", "item2", "item3"}) {
        ASSERT_TRUE(members.count(item)) << item;
        EXPECT_EQ(members[item]->baseClass, "MenuItemImage") << item;
    }
    // With the four names found above, this rules out any further member name.
    EXPECT_EQ(members.size(), 4u);
    EXPECT_EQ(handlers, (std::set<std::string>{"onBtn1", "onBtn2", "onBtn3", "onBtnPull", "onBtnBack"}));
    for (const std::string& p : pictures) EXPECT_TRUE(resolve(p)) << p;
}
