// The episode selector of the generated layout against the story's figures: in each Mouse episode,
// run on the generated resources, no figure the child is to see or tap overlaps the selector where it
// rests (the back button, the panel's lip, the pull tab) or where its panel and tab come down to.
//
// The figures are every sprite of the episode but its background, sampled while the guide comes down,
// talks and goes back (its frames and places as the episode plays them), plus the places the episode's
// layout gives for later: the mouse at each step of its climb, and in Mouse 3 the mouse eating the
// cheese.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Classes/Game.h"
#include "Classes/Mouse1.h"
#include "Classes/Mouse3.h"
#include "Classes/SelectButton.h"
#include "Classes/SelectManager.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "tests/game/GameTestSupport.h"

namespace {

using stage::Rect;
using stage::Vec2;

constexpr Rect kScreen{0, 0, 1024, 576};

// Overlap of more than a touching edge.
bool overlap(const Rect& a, const Rect& b) {
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() && b.getMinY() < a.getMaxY();
}
Rect clipToScreen(const Rect& r) {
    const float x0 = std::max(r.getMinX(), 0.0f), y0 = std::max(r.getMinY(), 0.0f);
    const float x1 = std::min(r.getMaxX(), kScreen.getMaxX()), y1 = std::min(r.getMaxY(), kScreen.getMaxY());
    return Rect(x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f));
}
Rect worldBox(stage::Node* node) {
    const Rect box = node->getBoundingBox();
    stage::Node* parent = node->getParent();
    if (!parent) return box;
    const Vec2 a = parent->convertToWorldSpace({box.getMinX(), box.getMinY()});
    const Vec2 b = parent->convertToWorldSpace({box.getMaxX(), box.getMaxY()});
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}
bool shownInWorld(stage::Node* node) {
    for (stage::Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}
std::string describe(const Rect& r) {
    // Appended, not "literal" + string: GCC 12 at -O3 reports a false -Wrestrict on that form.
    return std::string("(").append(std::to_string(static_cast<int>(r.getMinX()))) + ", " + std::to_string(static_cast<int>(r.getMinY())) +
           ") to (" + std::to_string(static_cast<int>(r.getMaxX())) + ", " + std::to_string(static_cast<int>(r.getMaxY())) + ")";
}

struct Part {
    std::string name;
    Rect box;
};

class SelectorPlacesTest : public gametest::GameTest {
protected:
    SelectorPlacesTest() {
        SelectManager::destroyInstance();
        const std::string packaged = gametest::packagedResources();
        EXPECT_FALSE(packaged.empty()) << "the generated resources are not built";
        host().setResourceRoot(packaged);
    }
    ~SelectorPlacesTest() override {
        host().director()->replaceScene(stage::Scene::create());
        host().step(2);
        SelectManager::destroyInstance();
    }

    // Asks for the episode through the loading scene and waits until it runs.
    Mouse1* showEpisode(SceneType type) {
        Game::getInstance()->loadingScene(type);
        for (int frame = 0; frame < 600; ++frame) {
            host().step(1);
            stage::Scene* scene = host().director()->getRunningScene();
            if (!scene) continue;
            for (const auto& child : scene->getChildren()) {
                if (auto* episode = dynamic_cast<Mouse1*>(child.get())) return episode;
            }
        }
        return nullptr;
    }
    // The episode's selector: on the episode's layer, or on its scene (Mouse 3, whose layer zooms).
    static SelectButton* selectorOf(stage::Node* episode) {
        for (stage::Node* holder : {episode, episode->getParent()}) {
            if (!holder) continue;
            for (const auto& child : holder->getChildren()) {
                if (auto* selector = dynamic_cast<SelectButton*>(child.get())) return selector;
            }
        }
        return nullptr;
    }
    // The selector's parts on screen: the back button (the first menu item outside the panel), the
    // panel's lip and the pull tab, raised, then lowered.
    std::vector<Part> selectorParts(SelectButton* selector) {
        std::vector<Part> parts;
        stage::MenuItem* back = nullptr;
        for (const auto& child : selector->getChildren()) {
            if (child.get() == selector->getPanel()) continue;
            for (const auto& item : child->getChildren()) {
                if (!back) back = dynamic_cast<stage::MenuItem*>(item.get());
            }
        }
        EXPECT_NE(back, nullptr) << "the back button";
        EXPECT_NE(selector->getPullTab(), nullptr) << "the pull tab";
        if (!back || !selector->getPullTab()) return parts;
        parts.push_back({"the back button", worldBox(back)});
        parts.push_back({"the raised panel", clipToScreen(worldBox(selector->getPanel()))});
        parts.push_back({"the raised tab", clipToScreen(worldBox(selector->getPullTab()))});
        selector->onBtnPull(nullptr);
        host().advance(0.3);
        EXPECT_TRUE(selector->isOpened());
        parts.push_back({"the lowered panel", clipToScreen(worldBox(selector->getPanel()))});
        parts.push_back({"the lowered tab", clipToScreen(worldBox(selector->getPullTab()))});
        selector->onBack();
        host().advance(0.3);
        return parts;
    }
    // Every visible sprite of the episode but the background and the selector, where it is now.
    static void collectFigures(stage::Node* node, const SelectButton* selector, const std::string& background,
                               std::vector<Part>& out) {
        for (const auto& child : node->getChildren()) {
            if (child.get() == selector || !shownInWorld(child.get())) continue;
            if (auto* sprite = dynamic_cast<stage::Sprite*>(child.get())) {
                const std::string name = sprite->getResourceName();
                if (name != background && !name.empty()) out.push_back({name, clipToScreen(worldBox(sprite))});
            }
            collectFigures(child.get(), selector, background, out);
        }
    }
    // A figure of the frame `frame` centred at `at` (in the episode's space, which is the world's).
    static Part figureAt(const char* what, const char* frame, Vec2 at) {
        stage::RefPtr<stage::SpriteFrame> f = stage::SpriteFrameCache::getInstance().getSpriteFrameByName(frame);
        EXPECT_NE(f, nullptr) << frame;
        const stage::Size size = f ? f->getOriginalSize() : stage::Size{};
        return {what, clipToScreen(Rect(at.x - size.width / 2, at.y - size.height / 2, size.width, size.height))};
    }
};

TEST_F(SelectorPlacesTest, NoFigureOfAMouseEpisodeLiesUnderTheSelector) {
    struct Episode {
        const char* name;
        SceneType type;
    } const episodes[] = {{"Mouse 1", SCENE_MOUSE1}, {"Mouse 2", SCENE_MOUSE2}, {"Mouse 3", SCENE_MOUSE3}};
    for (const Episode& e : episodes) {
        SCOPED_TRACE(e.name);
        Mouse1* episode = showEpisode(e.type);
        ASSERT_NE(episode, nullptr) << "the episode did not start";
        SelectButton* selector = selectorOf(episode);
        ASSERT_NE(selector, nullptr);
        const std::vector<Part> selectorRects = selectorParts(selector);
        ASSERT_EQ(selectorRects.size(), 5u);

        // The guide comes down, talks and goes back up; the trap's parts stand, rock and pulse.
        std::vector<Part> figures;
        std::set<std::string> seen;
        const std::string background = episode->getLayout().background;
        for (int sample = 0; sample < 100; ++sample) {
            collectFigures(episode, selector, background, figures);
            host().advance(0.1);
        }
        for (const Part& f : figures) seen.insert(f.name);
        for (const char* expected : {"mouse.png", "mouse_barricade.png"}) {
            EXPECT_TRUE(seen.count(expected)) << expected << " was never seen";
        }
        // The guide (named by its first picture, whatever frame it shows) came down to talk.
        float guideLowest = kScreen.getMaxY(), guideHighest = 0.0f;
        for (const Part& f : figures) {
            if (f.name.find("mentor") == std::string::npos) continue;
            guideLowest = std::min(guideLowest, f.box.getMinY());
            guideHighest = std::max(guideHighest, f.box.getMinY());
        }
        EXPECT_GE(guideHighest - guideLowest, 30.0f) << "the guide never came down to talk";
        // Later in the story: the mouse at each step of its climb, and in Mouse 3 eating the cheese.
        for (const Vec2& at : episode->getLayout().walkTargets) figures.push_back(figureAt("the climbing mouse", "mouse.png", at));
        if (e.type == SCENE_MOUSE3) {
            EXPECT_TRUE(seen.count(Mouse3::kCheeseFrame)) << "the cheese";
            figures.push_back(figureAt("the mouse eating", Mouse3::kEatingFrame, Mouse3::kEatingAt));
        }

        std::set<std::string> reported;
        for (const Part& f : figures) {
            for (const Part& s : selectorRects) {
                if (!overlap(f.box, s.box)) continue;
                if (reported.insert(f.name + s.name).second) {
                    ADD_FAILURE() << f.name << " at " << describe(f.box) << " lies under " << s.name << " at " << describe(s.box);
                }
            }
        }
    }
}

}  // namespace
