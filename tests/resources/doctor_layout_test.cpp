// The Doctor episodes' generated layout files, read through the engine's reader with the game's own
// loaders, on the generated resources: each file makes its episode's layer, binds every member the
// class asks for with the right kind of node (a sprite, or a plain node for the tap and drop areas),
// refuses nothing, finds every picture, and lays the places out so the episode can be played: every
// area on the screen and clear of the guide's rectangle, the two ears apart, each hurt or cure mark
// over its area, each part's picture in a cell that holds the tag-1 highlight, the bottles apart and
// none of them resting on a drop area.
// Depends on: the game (zg_game) on the headless host, the generated Resources/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Classes/Doctor1.h"
#include "Classes/Doctor1Load.h"
#include "Classes/Doctor2.h"
#include "Classes/Doctor2Load.h"
#include "Classes/Doctor3.h"
#include "Classes/Doctor3Load.h"
#include "Classes/SelectManager.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/base/Strings.h"
#include "engine/layout/NodeGraphReader.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "tests/game/GameTestSupport.h"

namespace {

using stage::Rect;
using stage::Vec2;

constexpr Rect kScreen{0, 0, 1024, 576};
constexpr Rect kGuide{900, 450, 124, 126};

Rect worldBox(const stage::Node* node) {
    const Rect box = node->getBoundingBox();
    const stage::Node* parent = node->getParent();
    if (!parent) return box;
    const Vec2 a = parent->convertToWorldSpace({box.getMinX(), box.getMinY()});
    const Vec2 b = parent->convertToWorldSpace({box.getMaxX(), box.getMaxY()});
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}
bool inside(const Rect& inner, const Rect& outer) {
    return inner.getMinX() >= outer.getMinX() && inner.getMaxX() <= outer.getMaxX() && inner.getMinY() >= outer.getMinY() &&
           inner.getMaxY() <= outer.getMaxY();
}
// Overlap of more than a touching edge.
bool overlap(const Rect& a, const Rect& b) {
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() && b.getMinY() < a.getMaxY();
}

struct Episode {
    const char* className;
    const char* file;
    stage::RefPtr<stage::NodeLoader> (*loader)();
    bool hasAreas;    // d1 to d7 and h1 to h7
    bool hasBottles;  // m1 to m6
};

void PrintTo(const Episode& e, std::ostream* os) { *os << e.className; }

const Episode kEpisodes[] = {
    {"Doctor1", "Doctor1.ccbi", [] { return stage::RefPtr<stage::NodeLoader>(Doctor1Load::loader()); }, true, false},
    {"Doctor2", "Doctor2.ccbi", [] { return stage::RefPtr<stage::NodeLoader>(Doctor2Load::loader()); }, false, true},
    {"Doctor3", "Doctor3.ccbi", [] { return stage::RefPtr<stage::NodeLoader>(Doctor3Load::loader()); }, true, true},
};

class DoctorLayoutTest : public gametest::GameTest, public ::testing::WithParamInterface<Episode> {
protected:
    DoctorLayoutTest() {
        SelectManager::destroyInstance();
        const std::string packaged = gametest::packagedResources();
        EXPECT_FALSE(packaged.empty()) << "the generated resources are not built";
        host().setResourceRoot(packaged);
        // As the loading scene leaves them from doctor_scene.xml.
        EXPECT_TRUE(stage::SpriteFrameCache::getInstance().addSpriteFramesWithFile("mentor/mentor_sheet.plist"));
        EXPECT_TRUE(stage::SpriteFrameCache::getInstance().addSpriteFramesWithFile("doctor/doctor_sheet.plist"));
    }
    ~DoctorLayoutTest() override {
        host().director()->replaceScene(stage::Scene::create());
        host().step(2);
        SelectManager::destroyInstance();
    }
    // Reads the episode's file as the loading scene does, into a running scene.
    DoctorLayer* read(const Episode& e) {
        stage::RefPtr<stage::NodeLoaderLibrary> library = stage::NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
        library->registerNodeLoader(e.className, e.loader());
        stage::NodeGraphReader reader(library.get());
        stage::RefPtr<stage::Scene> scene = stage::Scene::create();
        stage::RefPtr<stage::Node> node = reader.readNodeGraphFromFile(e.file, scene.get());
        if (!node) return nullptr;
        scene->addChild(node);
        host().director()->replaceScene(scene);
        host().step(1);
        return dynamic_cast<DoctorLayer*>(node.get());
    }
};

TEST_P(DoctorLayoutTest, EveryMemberArrivesWithItsKindAndEveryPictureIsFound) {
    const Episode& e = GetParam();
    host().takeNewLogLines();
    DoctorLayer* layer = read(e);
    ASSERT_TRUE(layer) << e.file << " did not make a " << e.className;
    EXPECT_EQ(layer->getDescription(), e.className);
    for (const auto& [name, takesSprite] : layer->memberKinds()) {
        stage::Node* node = layer->getMember(name);
        ASSERT_TRUE(node) << e.file << " lacks member " << name;
        if (takesSprite) {
            EXPECT_TRUE(dynamic_cast<stage::Sprite*>(node)) << name << " is not a sprite";
        } else {
            EXPECT_FALSE(dynamic_cast<stage::Sprite*>(node)) << name << " should be a plain node (an area)";
            EXPECT_GT(node->getContentSize().width, 0.0f) << name << " has no size";
            EXPECT_GT(node->getContentSize().height, 0.0f) << name << " has no size";
        }
    }
    for (const std::string& line : host().takeNewLogLines()) {
        EXPECT_EQ(line.find("Assert failed"), std::string::npos) << line;  // a member refused
        EXPECT_EQ(line.find("NodeGraphReader"), std::string::npos) << line;  // a picture or a binding lost
        EXPECT_EQ(line.find("Sprite:"), std::string::npos) << line;          // a picture or frame not found
    }
}

TEST_P(DoctorLayoutTest, ThePlacesCanBePlayed) {
    const Episode& e = GetParam();
    DoctorLayer* layer = read(e);
    ASSERT_TRUE(layer);
    auto member = [&](const char* format, int n) { return layer->getMember(stage::formatString(format, n)); };
    for (int n = 1; n <= 6; ++n) {
        stage::Node* s = member("s%d", n);
        ASSERT_TRUE(s && s->getParent()) << "s" << n;
        EXPECT_TRUE(s->getParent()->getChildByTag(DoctorLayer::kHighlightTag)) << "the cell of s" << n << " has no highlight";
        EXPECT_TRUE(inside(worldBox(s), kScreen)) << "s" << n;
        stage::Node* a = member("a%d", n);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->getOpacity(), 0) << "a" << n << " shows before its part is done";
    }
    if (e.hasAreas) {
        for (int n = 1; n <= 7; ++n) {
            stage::Node* d = member("d%d", n);
            stage::Node* h = member("h%d", n);
            ASSERT_TRUE(d && h) << n;
            const Rect area = worldBox(d);
            EXPECT_TRUE(inside(area, kScreen)) << "d" << n;
            EXPECT_FALSE(overlap(area, kGuide)) << "d" << n << " lies under the guide";
            EXPECT_TRUE(worldBox(h).containsPoint(area.center())) << "h" << n << " does not cover d" << n;
            EXPECT_EQ(h->getOpacity(), 0) << "h" << n << " shows from the start";
            for (int other = 1; other < n; ++other) {
                EXPECT_FALSE(overlap(area, worldBox(member("d%d", other)))) << "d" << n << " and d" << other << " overlap";
            }
        }
    }
    if (e.hasBottles) {
        for (int n = 1; n <= 6; ++n) {
            stage::Node* m = member("m%d", n);
            ASSERT_TRUE(m);
            // Floating 10 points up and down.
            Rect box = worldBox(m);
            box.origin.y -= 10.0f;
            box.size.height += 20.0f;
            EXPECT_TRUE(inside(box, kScreen)) << "m" << n;
            EXPECT_FALSE(overlap(box, kGuide)) << "m" << n << " lies under the guide";
            for (int other = 1; other < n; ++other) {
                EXPECT_FALSE(overlap(worldBox(m), worldBox(member("m%d", other)))) << "m" << n << " and m" << other;
            }
            if (e.hasAreas) {
                for (int d = 1; d <= 7; ++d) EXPECT_FALSE(overlap(box, worldBox(member("d%d", d)))) << "m" << n << " rests on d" << d;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Episodes, DoctorLayoutTest, ::testing::ValuesIn(kEpisodes),
                         [](const ::testing::TestParamInfo<Episode>& info) { return std::string(info.param.className); });

}  // namespace
