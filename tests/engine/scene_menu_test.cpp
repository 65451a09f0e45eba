// Menus through the real touch dispatch: which touches a menu claims, the pressed look while the finger
// is on the item, firing on release inside only, swallowing, disabled and invisible items and menus,
// toggles (index, order of toggle and callback, tinted sub-items), placement and alignment.
#include <gtest/gtest.h>

#include <vector>

#include "engine/assets/FileUtils.h"
#include "engine/assets/Image.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPictures.h"

using namespace stage;

namespace {

// Sends touches, each with a finger id and a position, through the Director's event dispatcher to
// menus on a running scene, then reads the items' state and a count of firings. A press runs from
// began through moves to ended or cancelled, and the menu remembers the pressed item in between.
// The fixture owns the scene and the counter; tests that loop over cases call SetUp again to start
// each one on a new scene. Layout and looks are checked on the items directly, and the tint by
// visiting the scene with a recording renderer.
RefPtr<Sprite> box(float w, float h) {
    int iw = static_cast<int>(w), ih = static_cast<int>(h);
    return Sprite::createWithTexture(Texture2D::createWithImage(
        Image::fromPremultipliedRgba(iw, ih, std::vector<uint8_t>(size_t(iw) * ih * 4, 255)), "box"));
}

class MenuTest : public ::testing::Test {
protected:
    // Resets the Director first because the table tests call this in mid-test, when the scene and
    // listeners of the previous case are still there.
    void SetUp() override {
        Director::resetInstance();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override {
        // The fixture's reference goes first, so that it does not keep the nodes alive past the
        // Director that ran them.
        scene = nullptr;
        Director::resetInstance();
        // These singletons outlive a test as well: the music switch test loads a picture and sets
        // a resource root in a temporary directory, and neither may carry over to the next test.
        TextureCache::destroyInstance();
        FileUtils::destroyInstance();
    }
    EventDispatcher& touches() { return *Director::getInstance()->getEventDispatcher(); }
    // Finger 1 goes down and up at one point with no move between, so an item must fire without
    // having seen a move.
    void tap(Vec2 at) {
        touches().dispatchTouchBegan(1, at);
        touches().dispatchTouchEnded(1, at);
    }

    // A 40 x 30 button with distinct normal, selected and disabled pictures that counts its firings,
    // in a menu at (974, 536) with the item at the menu's origin (the game's music switch), so the
    // item covers x 954..994, y 521..551.
    MenuItemSprite* addButton(Menu** menuOut = nullptr) {
        RefPtr<MenuItemSprite> item =
            MenuItemSprite::create(box(40, 30), box(40, 30), box(40, 30), [this](Ref*) { ++fired; });
        RefPtr<Menu> menu = Menu::create(item);
        menu->setPosition(974, 536);
        scene->addChild(menu, 10);
        if (menuOut) *menuOut = menu.get();
        // The pointer is not owning: the scene holds the menu and the menu holds the item. It
        // stays valid only while the menu is in the scene or a test keeps its own reference.
        return item.get();
    }

    RefPtr<Scene> scene;
    int fired = 0;
};

// kInside is the button's centre, kInsideEdge lies one point within its right and top edges (994
// and 551), and kOutside is 6 points beyond the right edge.
const Vec2 kInside{974, 536};
const Vec2 kInsideEdge{993, 550};
const Vec2 kOutside{1000, 536};

}  // namespace

TEST_F(MenuTest, ItemFiresOnReleaseInsideOnly) {
    struct Step {
        enum Kind { Moved, Ended, Cancelled } kind;
        Vec2 at;
        // Also decides which picture is expected: the normal one must be visible exactly when this
        // is false.
        bool selectedAfter;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int fired;
    };
    // Sliding off takes away the pressed look but not the press itself: in the fourth case the
    // finger comes back, the item looks pressed again and the release fires. What counts is where
    // the finger is at the release, and a cancel never fires, even inside.
    const Case cases[] = {
        {"tap", {{Step::Ended, kInside, false}}, 1},
        {"slide within the item", {{Step::Moved, kInsideEdge, true}, {Step::Ended, kInsideEdge, false}}, 1},
        {"slide off and release outside", {{Step::Moved, kOutside, false}, {Step::Ended, kOutside, false}}, 0},
        {"slide off and back on", {{Step::Moved, kOutside, false}, {Step::Moved, kInside, true}, {Step::Ended, kInside, false}}, 1},
        {"cancelled", {{Step::Moved, kInsideEdge, true}, {Step::Cancelled, kInsideEdge, false}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // The counter belongs to the fixture and SetUp does not touch it, so each case sets it
        // back by hand.
        fired = 0;
        MenuItemSprite* item = addButton();
        touches().dispatchTouchBegan(1, kInside);
        EXPECT_TRUE(item->isSelected());
        EXPECT_TRUE(item->getSelectedImage()->isVisible()) << "the pressed picture shows while pressed";
        EXPECT_FALSE(item->getNormalImage()->isVisible());
        for (const Step& s : c.steps) {
            if (s.kind == Step::Moved) touches().dispatchTouchMoved(1, s.at);
            if (s.kind == Step::Ended) touches().dispatchTouchEnded(1, s.at);
            if (s.kind == Step::Cancelled) touches().dispatchTouchCancelled(1, s.at);
            // Checked after every step, so a wrong look in the middle of a slide is caught even if
            // the final count is right.
            EXPECT_EQ(item->isSelected(), s.selectedAfter);
            EXPECT_EQ(item->getNormalImage()->isVisible(), !s.selectedAfter);
        }
        EXPECT_EQ(fired, c.fired);
    }
}

TEST_F(MenuTest, ClaimedTouchesAreSwallowedOthersPassThrough) {
    addButton();
    // A listener on the scene itself: behind the menu in the front-to-back order.
    std::vector<std::string> behind;
    auto listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch*, Event*) {
        behind.push_back("began");
        // Returning true claims the touch; a one-by-one listener gets the end of a touch only if
        // it claimed the beginning.
        return true;
    };
    listener->onTouchEnded = [&](Touch*, Event*) { behind.push_back("ended"); };
    // Tying the listener to the scene node puts it in the dispatch order by the scene graph. The
    // menu, a child at z 10, is asked first, and the listener hears just what the menu leaves.
    touches().addEventListenerWithSceneGraphPriority(listener, scene.get());

    tap(kInside);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(behind.empty()) << "a touch on an item is the menu's alone";
    tap(kOutside);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(behind, (std::vector<std::string>{"began", "ended"})) << "a touch beside the items is not claimed";
}

TEST_F(MenuTest, DisabledOrHiddenItemsAndMenusClaimNothing) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas below cannot capture; the menu, the item and
        // the scene are passed in instead.
        void (*change)(Menu*, MenuItemSprite*, Scene*);
    };
    const Case cases[] = {
        {"disabled item", [](Menu*, MenuItemSprite* item, Scene*) { item->setEnabled(false); }},
        {"disabled menu", [](Menu* menu, MenuItemSprite*, Scene*) { menu->setEnabled(false); }},
        {"invisible item", [](Menu*, MenuItemSprite* item, Scene*) { item->setVisible(false); }},
        {"invisible menu", [](Menu* menu, MenuItemSprite*, Scene*) { menu->setVisible(false); }},
        {"invisible parent", [](Menu*, MenuItemSprite*, Scene* scene) { scene->setVisible(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        fired = 0;
        Menu* menu = nullptr;
        MenuItemSprite* item = addButton(&menu);
        // The change is made before the finger goes down, so this covers refusing a new press and
        // not dropping a running one.
        c.change(menu, item, scene.get());
        touches().dispatchTouchBegan(1, kInside);
        EXPECT_FALSE(item->isSelected());
        touches().dispatchTouchEnded(1, kInside);
        EXPECT_EQ(fired, 0);
        // Calls the item without any touch. An invisible item fires here although the tap on it
        // did nothing, because visibility is weighed when a touch is matched to an item and not in
        // activate().
        item->activate();
        EXPECT_EQ(fired, item->isEnabled() ? 1 : 0) << "activate() itself checks only the item's own state";
    }
}

TEST_F(MenuTest, DisabledItemShowsItsDisabledPictureOrElseTheNormalOne) {
    MenuItemSprite* item = addButton();
    item->setEnabled(false);
    EXPECT_TRUE(item->getDisabledImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    item->setEnabled(true);
    EXPECT_TRUE(item->getNormalImage()->isVisible());
    EXPECT_FALSE(item->getDisabledImage()->isVisible());

    // Has neither a selected nor a disabled picture, so both states must make do with the normal
    // one.
    RefPtr<MenuItemSprite> plain = MenuItemSprite::create(box(10, 10), nullptr);
    plain->setEnabled(false);
    EXPECT_TRUE(plain->getNormalImage()->isVisible());
    // The item is still disabled at this point, so both missing pictures matter at once and the
    // item must not go blank.
    plain->selected();
    EXPECT_TRUE(plain->getNormalImage()->isVisible()) << "without a selected picture the normal one stays";
}

TEST_F(MenuTest, ToggleMovesToTheNextItemBeforeItsCallback) {
    std::vector<size_t> seen;
    MenuItemToggle* toggleSeen = nullptr;
    // The test keeps its own references to both sub-items, because the one not selected has no
    // parent and is still examined below.
    RefPtr<MenuItem> on = MenuItemSprite::create(box(40, 30), nullptr);
    RefPtr<MenuItem> off = MenuItemSprite::create(box(40, 30), nullptr);
    RefPtr<MenuItemToggle> toggle = MenuItemToggle::createWithCallback(
        [&](Ref* sender) {
            toggleSeen = dynamic_cast<MenuItemToggle*>(sender);
            // 99 is an index this two-item toggle cannot have, so a sender of the wrong type shows
            // up in the list instead of crashing the callback.
            seen.push_back(toggleSeen ? toggleSeen->getSelectedIndex() : 99);
        },
        on, off);
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_EQ(toggle->getSelectedItem(), on.get());
    EXPECT_EQ(toggle->getSubItems().size(), 2u);
    EXPECT_EQ(toggle->getContentSize(), Size(40, 30));
    RefPtr<Menu> menu = Menu::create(toggle);
    menu->setPosition(974, 536);
    scene->addChild(menu);

    tap(kInside);
    // The toggle starts at 0 and the tap moves it to 1 before calling back; the other order would
    // record 0 here.
    EXPECT_EQ(seen, (std::vector<size_t>{1})) << "the callback sees the new index";
    EXPECT_EQ(toggleSeen, toggle.get()) << "the sender is the toggle";
    EXPECT_EQ(toggle->getSelectedItem(), off.get());
    EXPECT_EQ(off->getParent(), toggle.get());
    EXPECT_EQ(on->getParent(), nullptr) << "only the selected sub-item is shown";
    tap(kInside);
    EXPECT_EQ(seen, (std::vector<size_t>{1, 0})) << "after the last item comes the first";

    toggle->setSelectedIndex(1);
    // Index 7 leaves the toggle at 1. It is neither clamped nor wrapped round, unlike the step
    // past the last item on a tap.
    toggle->setSelectedIndex(7);
    EXPECT_EQ(seen.size(), 2u) << "choosing an item by index calls nothing";
    EXPECT_EQ(toggle->getSelectedIndex(), 1u) << "an index out of range is ignored";

    toggle->setEnabled(false);
    // Index 1 is selected, so this is the sub-item not being shown: disabling the toggle reaches
    // its detached items too.
    EXPECT_FALSE(on->isEnabled());
    tap(kInside);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(toggle->getSelectedIndex(), 1u) << "a disabled toggle does not move";
}

// The game's music switch: two image items of one picture, the second tinted grey, in a toggle. The
// tint must reach the drawn picture through the toggle and the item.
TEST_F(MenuTest, MusicSwitchFromPictureFilesShowsTheTintOfTheSelectedItem) {
    stage::test::TempDir root("zg_menu");
    std::vector<uint8_t> picture = stage::test::rgbaPng(40, 30, 255);
    ASSERT_FALSE(picture.empty());
    root.write("button/button_music_on.png", picture);
    // The picture names below are relative and are looked up under this root, so it must be set
    // before any item is created.
    FileUtils::getInstance().setResourceRoot(root.path());

    RefPtr<MenuItemImage> on = MenuItemImage::create("button/button_music_on.png", "button/button_music_on.png");
    RefPtr<MenuItemImage> off = MenuItemImage::create("button/button_music_on.png", "button/button_music_on.png");
    ASSERT_TRUE(on && off);
    EXPECT_EQ(on->getContentSize(), Size(40, 30));
    // Set on the item while it is neither in a toggle nor on screen; the colour has to last until
    // a tap brings the item up.
    off->setColor(Color3B(150, 150, 150));
    int toggled = 0;
    RefPtr<MenuItemToggle> toggle = MenuItemToggle::createWithCallback([&](Ref*) { ++toggled; }, on, off);
    RefPtr<Menu> menu = Menu::create(toggle);
    menu->setPosition(974, 536);
    scene->addChild(menu, 10);

    struct Recorder : Renderer {
        void drawQuads(const Texture2D*, const Quad* q, size_t n, BlendFunc) override {
            for (size_t i = 0; i < n; ++i) quads.push_back(q[i]);
        }
        void beginClipStencil(float) override {}
        void beginClipContent(bool) override {}
        void endClip() override {}
        std::vector<Quad> quads;
    };
    // Visits the whole scene with a new recorder each time, so quads of an earlier pass cannot
    // satisfy the count.
    auto drawnColour = [&] {
        Recorder r;
        scene->visit(r, AffineTransform::IDENTITY);
        EXPECT_EQ(r.quads.size(), 1u) << "one picture of the switch shows at a time";
        // EXPECT does not stop the function, and ASSERT cannot be used in one that returns a
        // value, so this guards the indexing below.
        if (r.quads.empty()) return Color4B();
        // The item is centred on (974, 536), and half of 40 x 30 taken off gives (954, 521).
        EXPECT_FLOAT_EQ(r.quads[0].bl.position.x, 954);
        EXPECT_FLOAT_EQ(r.quads[0].bl.position.y, 521);
        return r.quads[0].bl.color;
    };
    EXPECT_EQ(drawnColour(), Color4B(255, 255, 255, 255));
    tap(kInside);
    EXPECT_EQ(toggled, 1);
    EXPECT_EQ(drawnColour(), Color4B(150, 150, 150, 255));

    // Starts only now, so the captured text comes from the missing picture and not from loading
    // the switch.
    ScopedLogCapture capture;
    RefPtr<MenuItemImage> missing = MenuItemImage::create("button/none.png", "", [](Ref*) {});
    ASSERT_TRUE(missing) << "a missing picture leaves an empty item, not a null one";
    EXPECT_EQ(missing->getContentSize(), Size::ZERO);
    EXPECT_TRUE(capture.contains("Sprite: cannot load button/none.png"));
}

TEST_F(MenuTest, FrontMostItemWinsAndHitsAreTestedInTheItemsOwnSpace) {
    std::vector<std::string> fires;
    RefPtr<MenuItemSprite> back = MenuItemSprite::create(box(100, 100), nullptr, [&](Ref*) { fires.push_back("back"); });
    RefPtr<MenuItemSprite> front = MenuItemSprite::create(box(20, 20), nullptr, [&](Ref*) { fires.push_back("front"); });
    RefPtr<Menu> menu = Menu::create();
    // With the menu at the origin its space matches the scene's, and the items' positions can be
    // read as touch points.
    menu->setPosition(0, 0);
    // The front item is added first but has the higher z; if the order of adding decided, the back
    // one would win the first tap.
    menu->addChild(front, 2);
    menu->addChild(back, 1);
    back->setPosition(200, 200);
    front->setPosition(200, 200);
    front->setScale(2.0f);  // covers 180..220
    scene->addChild(menu);

    // (215, 215) is 15 points from the centre on each axis: outside the unscaled half size of 10,
    // but 7.5 in the item's own doubled space, so inside. (240, 240) lies beyond 220 and hits only
    // the back item, which covers 150..250.
    tap({215, 215});
    tap({240, 240});
    EXPECT_EQ(fires, (std::vector<std::string>{"front", "back"}));
}

TEST_F(MenuTest, CallbackMayRemoveTheMenu) {
    Menu* menu = nullptr;
    RefPtr<MenuItemSprite> item = MenuItemSprite::create(box(40, 30), nullptr);
    // Captures a plain pointer, by reference, which is filled in below before the first tap. A
    // counted reference to the menu would form a cycle through its item and keep both alive.
    item->setCallback([&](Ref*) {
        menu->removeFromParent();
        ++fired;
    });
    RefPtr<Menu> owned = Menu::create(item);
    menu = owned.get();
    menu->setPosition(974, 536);
    scene->addChild(owned);
    // Gives up the test's references, so the callback's removal takes away the scene's hold on the
    // menu while its own press is still being handled. The dispatch must get to its end all the
    // same.
    owned = nullptr;
    item = nullptr;

    tap(kInside);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    tap(kInside);
    EXPECT_EQ(fired, 1);
}

TEST_F(MenuTest, MenuRemovedWithCleanupListensAgainWhenAddedBack) {
    Menu* menu = nullptr;
    addButton(&menu);
    // Without this reference, leaving the scene could destroy the menu before it is added back.
    RefPtr<Menu> keep(menu);
    menu->removeFromParent();
    tap(kInside);
    EXPECT_EQ(fired, 0);
    scene->addChild(keep);
    tap(kInside);
    // Exactly one: the tap made while the menu was out is not replayed, and the menu is not
    // registered twice.
    EXPECT_EQ(fired, 1);
}

// One finger at a time, and only the finger that pressed: a finger whose press was dropped (the menu
// left the scene) cannot end the press of the next one.
TEST_F(MenuTest, OnlyTheFingerThatPressedEndsThePress) {
    Menu* menu = nullptr;
    MenuItemSprite* item = addButton(&menu);
    touches().dispatchTouchBegan(1, kInside);
    // Goes down on the same item while finger 1 still holds it; neither its press nor its release
    // may disturb the first.
    touches().dispatchTouchBegan(2, kInside);
    touches().dispatchTouchEnded(2, kInside);
    EXPECT_EQ(fired, 0) << "the second finger is not the menu's";
    EXPECT_TRUE(item->isSelected());
    touches().dispatchTouchEnded(1, kInside);
    EXPECT_EQ(fired, 1);

    touches().dispatchTouchBegan(1, kInside);
    RefPtr<Menu> keep(menu);
    // Removed without cleanup, so the press has to be dropped by leaving the scene and not by the
    // cleanup step.
    scene->removeChild(menu, false);
    scene->addChild(keep, 10);
    EXPECT_FALSE(item->isSelected()) << "leaving the scene dropped the press";
    touches().dispatchTouchBegan(2, kInside);
    EXPECT_EQ(menu->getPressedItem(), item);
    // Finger 1 is released outside, where a release wrongly taken for finger 2's would clear the
    // pressed look without firing.
    touches().dispatchTouchEnded(1, kOutside);
    EXPECT_TRUE(item->isSelected()) << "the dropped finger's release is not the new press's";
    touches().dispatchTouchEnded(2, kInside);
    // One firing from finger 1's first press and one from finger 2; the press that was dropped
    // adds none.
    EXPECT_EQ(fired, 2);
}

TEST_F(MenuTest, PlacementAndAlignment) {
    RefPtr<Menu> menu = Menu::create();
    EXPECT_EQ(menu->getPosition(), Vec2(512, 288)) << "a new menu stands at the centre of the design space";
    EXPECT_TRUE(menu->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(menu->getContentSize(), Size(1024, 576));

    RefPtr<MenuItemSprite> a = MenuItemSprite::create(box(20, 10), nullptr);
    RefPtr<MenuItemSprite> b = MenuItemSprite::create(box(40, 30), nullptr);
    // The layout must use the scaled size: with the raw 40 x 30 the row would be 70 wide and the
    // items would stand elsewhere.
    b->setScale(0.5f);  // counts as 20 x 15
    RefPtr<Menu> row = Menu::create(a, b);
    row->alignItemsHorizontallyWithPadding(10);
    // Total width 20 + 10 + 20 = 50, centred on the menu's origin.
    EXPECT_EQ(a->getPosition(), Vec2(-15, 0));
    // The row starts at -25: the first centre is -25 + 10 = -15, the second -25 + 20 + 10 + 10 =
    // 15.
    EXPECT_EQ(b->getPosition(), Vec2(15, 0));
    row->alignItemsVertically();  // padding 5: total height 10 + 5 + 15 = 30, from the top down
    EXPECT_EQ(a->getPosition(), Vec2(0, 10));
    // From the top at 15, the first centre is 15 - 5 = 10. The second item begins at 15 - 10 - 5 =
    // 0, so its centre is half of 15 lower.
    EXPECT_EQ(b->getPosition(), Vec2(0, -7.5f));

    EXPECT_EQ(a->rect(), Rect(-10, 5, 20, 10)) << "an item's box in the menu's space";
    EXPECT_EQ(Menu::create(MenuItem::create(), nullptr)->getChildrenCount(), 1u) << "null items are skipped";
    // In a debug build the call runs in a child process that must die, so this menu is untouched.
    // In a release build it runs right here, and the count below shows that the node was refused.
    EXPECT_DEBUG_DEATH(row->addChild(Node::create()), "only menu items");
    EXPECT_EQ(row->getChildrenCount(), 2u);
}

TEST_F(MenuTest, LabelItemGreysWhenDisabledAndGrowsWhilePressed) {
    RefPtr<Label> label = Label::createWithSystemFont("Go", "", 20);
    RefPtr<MenuItemLabel> item = MenuItemLabel::create(label, [this](Ref*) { ++fired; });
    EXPECT_EQ(item->getContentSize(), label->getContentSize());
    item->selected();
    EXPECT_FLOAT_EQ(item->getScale(), MenuItemLabel::kSelectedZoom);
    item->unselected();
    EXPECT_FLOAT_EQ(item->getScale(), 1.0f);
    item->setEnabled(false);
    EXPECT_EQ(label->getColor(), item->getDisabledColor());
    item->setEnabled(true);
    EXPECT_EQ(label->getColor(), Color3B::WHITE);
    // The item must take over the label's new size, or its touch area would still fit the shorter
    // text. By the estimate it goes from 24 x 24 to 60 x 24.
    item->setString("Go on");
    EXPECT_EQ(item->getContentSize(), label->getContentSize());
}
