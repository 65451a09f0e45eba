// What the three Doctor episodes' tests share: the story test fixture with the Doctor story's voices
// (known delays), a small layout of each episode built in code (the members the class binds, at known
// places; any member can be left out or given as the wrong kind of node) read through the engine's
// reader with the episode's loader, as the loading scene reads the files, and small helpers.
//
// Known timings of the fixture: the guide's animations as in StoryTest (1.0 s down, 1.0 s up); every
// Doctor line 1.0 s, the character voices 0.5 s, the lines after them and the praise 1.0 s.
// Places (scene points): the areas d1 to d7 (d3 and d7 the two ears), the bottles m1 to m6 on the
// right, the cells of the question panel on the left.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Classes/Doctor1Load.h"
#include "Classes/Doctor2Load.h"
#include "Classes/Doctor3Load.h"
#include "Classes/DoctorLayer.h"
#include "Classes/SelectButton.h"
#include "engine/base/Strings.h"
#include "engine/layout/NodeGraphReader.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/Director.h"
#include "tests/game/StoryTestSupport.h"

namespace doctortest {

using stage::Rect;
using stage::Vec2;

inline constexpr float kLineDelay = 1.0f;
inline constexpr float kZiDelay = 0.5f;
inline constexpr Rect kAreas[7] = {{600, 330, 80, 40}, {580, 420, 120, 40}, {500, 380, 60, 60}, {430, 190, 70, 70},
                                   {560, 30, 160, 50}, {620, 380, 40, 35}, {720, 380, 60, 60}};
inline constexpr Vec2 kBottles[6] = {{870, 360}, {950, 360}, {870, 250}, {950, 250}, {870, 140}, {950, 140}};
inline constexpr Vec2 kCells[6] = {{70, 400}, {166, 400}, {70, 300}, {166, 300}, {70, 200}, {166, 200}};
inline constexpr Vec2 kNothing{300.0f, 560.0f};  // on no member and outside the guide's rectangle

inline Vec2 centreOf(int area) { return kAreas[area].center(); }

// The Doctor story's voices and their delays (the shared ones are StoryTest's).
inline std::map<std::string, float> doctorVoices() {
    std::map<std::string, float> delays;
    for (const char* n : {"DOCTOR1_BOY1", "DOCTOR1_BOY2", "DOCTOR1_BOY3", "DOCTOR1_BOY4", "DOCTOR1_MENTOR1", "DOCTOR1_MENTOR2",
                          "DOCTOR2_BOY1", "DOCTOR2_BOY2", "DOCTOR2_MENTOR1", "DOCTOR3_BOY1", "DOCTOR3_MENTOR1", "DOCTOR3_MENTOR2"}) {
        delays[n] = kLineDelay;
    }
    for (int i = 1; i <= 7; ++i) {
        if (i <= 6) delays[stage::formatString("d_zi%d", i)] = kZiDelay;
        delays[stage::formatString("d1_%d", i)] = kLineDelay;
        delays[stage::formatString("d2_%d", i)] = kLineDelay;
        if (i <= 5) delays[stage::formatString("d1_right%d", i)] = kLineDelay;
    }
    return delays;
}

// How a member is written into the test layout.
enum class Kind { USUAL, LEFT_OUT, PLAIN_NODE, SPRITE };

class DoctorTest : public storytest::StoryTest {
protected:
    DoctorTest() { writeSounds(doctorVoices()); }

    // The layout of episode 1, 2 or 3 with the members it binds; `kinds` changes how some are written.
    static stage::NodeDescription layout(int episode, const std::map<std::string, Kind>& kinds = {}) {
        stage::NodeDescription root;
        root.baseClass = "Layer";
        root.customClass = stage::formatString("Doctor%d", episode);
        root.properties.contentSize = stage::Size(1024, 576);
        auto add = [&kinds](std::vector<stage::NodeDescription>& into, const std::string& name, bool sprite, Rect box,
                            bool hidden = false) {
            auto found = kinds.find(name);
            const Kind kind = found == kinds.end() ? Kind::USUAL : found->second;
            if (kind == Kind::LEFT_OUT) return;
            if (kind == Kind::PLAIN_NODE) sprite = false;
            if (kind == Kind::SPRITE) sprite = true;
            stage::NodeDescription d;
            d.baseClass = sprite ? "Sprite" : "Node";
            d.memberName = name;
            d.memberTarget = stage::BindingTarget::DocumentRoot;
            d.properties.anchorPoint = Vec2{0, 0};
            d.properties.position = box.origin;
            d.properties.contentSize = box.size;
            if (hidden) d.properties.opacity = 0;
            into.push_back(d);
        };
        for (int n = 1; n <= 6; ++n) {
            stage::NodeDescription cell;
            cell.baseClass = "Sprite";
            cell.properties.anchorPoint = Vec2{0.5f, 0.5f};
            cell.properties.position = kCells[n - 1];
            cell.properties.contentSize = stage::Size(84, 84);
            stage::NodeDescription light;
            light.baseClass = "Sprite";
            light.properties.tag = DoctorLayer::kHighlightTag;
            light.properties.contentSize = stage::Size(98, 98);
            light.properties.color = DoctorLayer::kHighlightGrey;
            cell.children.push_back(light);
            add(cell.children, stage::formatString("s%d", n), true, {7, 7, 70, 70});
            add(cell.children, stage::formatString("a%d", n), true, {54, 54, 36, 36}, true);
            root.children.push_back(cell);
        }
        if (episode != 2) {
            for (int n = 1; n <= 7; ++n) {
                add(root.children, stage::formatString("d%d", n), false, kAreas[n - 1]);
                add(root.children, stage::formatString("h%d", n), true, kAreas[n - 1], true);
            }
            add(root.children, "s7", true, {0, 0, 10, 10});
            add(root.children, episode == 1 ? "k7" : "a7", true, {0, 0, 10, 10}, true);
        }
        if (episode != 1) {
            for (int n = 1; n <= 6; ++n) {
                const Vec2 at = kBottles[n - 1];
                add(root.children, stage::formatString("m%d", n), true, {at.x - 27, at.y - 40, 54, 80});
            }
        }
        if (episode == 3) {
            add(root.children, "m7", true, {0, 0, 10, 10});
            add(root.children, "ren", true, {540, 340, 200, 160});
            add(root.children, "good", true, {520, 290, 240, 200}, true);
        }
        return root;
    }

    // Reads the layout through the engine's reader with the episode's loader, into a scene of its own
    // (the owner), shows it and runs one frame.
    template <class L, class Load>
    L* showLayout(const stage::NodeDescription& description) {
        stage::RefPtr<stage::NodeLoaderLibrary> library = stage::NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
        library->registerNodeLoader(description.customClass, Load::loader());
        stage::NodeGraphReader reader(library.get());
        stage::RefPtr<stage::Scene> scene = stage::Scene::create();
        stage::RefPtr<stage::Node> node = reader.readNodeGraph(description, scene.get(), "test layout");
        EXPECT_TRUE(node) << "the layout did not load";
        if (!node) return nullptr;
        scene->addChild(node);
        host().director()->replaceScene(scene);
        host().step(1);
        return dynamic_cast<L*>(node.get());
    }

    // The world centre of a member.
    static Vec2 centreOfMember(const DoctorLayer* layer, const std::string& name) {
        stage::Node* node = layer->getMember(name);
        EXPECT_TRUE(node) << name;
        return node ? worldCentre(node) : Vec2{0, 0};
    }

    // The names that start with `prefix`.
    static std::vector<std::string> only(const std::vector<std::string>& names, const std::string& prefix) {
        std::vector<std::string> found;
        for (const std::string& n : names) {
            if (n.rfind(prefix, 0) == 0) found.push_back(n);
        }
        return found;
    }
    // Whether the episode selector stands on the node itself (not inside a child).
    static bool holdsSelector(const stage::Node* node) {
        for (const auto& child : node->getChildren()) {
            if (dynamic_cast<const SelectButton*>(child.get())) return true;
        }
        return false;
    }
    // Registry names played since the last call that start with `prefix`.
    std::vector<std::string> voicesStartingWith(const std::string& prefix) {
        std::vector<std::string> found;
        for (const std::string& name : voicesPlayed()) {
            if (name.rfind(prefix, 0) == 0) found.push_back(name);
        }
        return found;
    }
};

}  // namespace doctortest
