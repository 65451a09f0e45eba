// ControlButton on a headless host, through the real event dispatcher: which control events a gesture
// sends and how the highlight follows the finger, which touches it claims (and that it swallows them),
// disabled and hidden buttons, the per-state backgrounds, its size, zoom, and handlers that remove the
// button or each other while it is dispatching.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/assets/Image.h"
#include "engine/assets/SpriteFrame.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ControlButton.h"
#include "platform/headless/HeadlessHost.h"

using namespace stage;
using EventType = ControlButton::EventType;

namespace {

// Builds an opaque white background without an asset file: w * h pixels of four bytes, all 255,
// with a frame rect that covers the whole texture. The size given here becomes the size of a
// button made from it alone, so blankBackground(100, 40) yields the 100 x 40 button the fixture's
// coordinates rely on.
RefPtr<Scale9Sprite> blankBackground(int w, int h) {
    RefPtr<Texture2D> tex = Texture2D::createWithImage(
        Image::fromStraightRgba(w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4, 255)), "blank");
    return Scale9Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(tex, Rect{0, 0, float(w), float(h)}));
}

const char* nameOf(EventType e) {
    switch (e) {
        case EventType::TOUCH_DOWN: return "down";
        case EventType::DRAG_INSIDE: return "drag-inside";
        case EventType::DRAG_OUTSIDE: return "drag-outside";
        case EventType::DRAG_ENTER: return "drag-enter";
        case EventType::DRAG_EXIT: return "drag-exit";
        case EventType::TOUCH_UP_INSIDE: return "up-inside";
        case EventType::TOUCH_UP_OUTSIDE: return "up-outside";
        case EventType::TOUCH_CANCEL: return "cancel";
    }
    // Reached only by a value that matches none of the cases, such as a combined mask. The
    // recorded "?" then fails the comparison with the expected list.
    return "?";
}

// A 100 x 40 button at (200, 100) in a holder at (100, 100): world x 250..350, y 180..220, centre
// (300, 200). A layer below it counts the touches that reach it.
class ControlButtonTest : public ::testing::Test {
protected:
    ControlButtonTest() {
        scene = Scene::create();
        host.director()->runWithScene(scene);
        RefPtr<Layer> below = Layer::create();
        RefPtr<EventListenerTouchOneByOne> counter = EventListenerTouchOneByOne::create();
        // Returning true claims the touch. Only beginnings are counted, so one whole gesture adds
        // at most 1, however many moves it has.
        counter->onTouchBegan = [this](Touch*, Event*) {
            ++touchesBelow;
            return true;
        };
        dispatcher()->addEventListenerWithSceneGraphPriority(counter, below.get());
        scene->addChild(below);
        holder = Node::create();
        holder->setPosition(100, 100);
        // Order 1 puts the holder above the layer, which was added with the default order, so the
        // button is offered a touch first and the layer counts just what the button lets through.
        scene->addChild(holder, 1);
        button = ControlButton::create(blankBackground(100, 40));
        button->setPosition(200, 100);
        holder->addChild(button);
        // This recorder is the first handler on the button, so it runs ahead of those a test adds.
        // That matters where a later handler clears the button member: the sender has been
        // compared with it by then.
        button->addTargetWithActionForControlEvents(
            [this](Ref* sender, EventType e) {
                EXPECT_EQ(sender, button.get());
                events.push_back(nameOf(e));
            },
            ControlButton::kAllEvents);
        host.step();
    }

    static EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }
    // Begins and ends touch 0 on the same point with no move between, so a button that claims it
    // sends exactly "down" and "up-inside".
    void tap(Vec2 at) {
        dispatcher()->dispatchTouchBegan(0, at);
        dispatcher()->dispatchTouchEnded(0, at);
    }

    // Declared first so that it is built before the constructor body uses it and destroyed last,
    // after the references to the scene, the holder and the button have been dropped.
    HeadlessHost host;
    RefPtr<Scene> scene;
    RefPtr<Node> holder;
    RefPtr<ControlButton> button;
    std::vector<std::string> events;
    int touchesBelow = 0;
};

// World points chosen against the box x 250..350, y 180..220. The second is off centre but still
// inside, the third is 50 to the right of the box at the same height, and the last is outside on
// both axes.
constexpr Vec2 kCentre{300, 200};
constexpr Vec2 kInsideToo{340, 215};
constexpr Vec2 kOutside{400, 200};
constexpr Vec2 kFarOutside{500, 300};

enum class Phase { Began, Moved, Ended, Cancelled };
struct Step {
    Phase phase;
    Vec2 at;
    // Compared right after this step's dispatch, so a highlight that changes one step late fails
    // at that step.
    bool highlightedAfter;
};
struct GestureCase {
    // Becomes the suffix of the test's name, so it must be unique within the suite and hold only
    // letters, digits and underscores.
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> events;
    // 0 when the button claims the touch, 1 when the touch passes on to the layer.
    int touchesBelow;
};

// Uses WithParamInterface and not TestWithParam because the fixture already derives from
// ::testing::Test, and TestWithParam would bring in that base a second time.
class ControlButtonGestureTest : public ControlButtonTest, public ::testing::WithParamInterface<GestureCase> {};

TEST_P(ControlButtonGestureTest, SendsTheEventsOfTheGestureInOrder) {
    const GestureCase& c = GetParam();
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step& s = c.steps[i];
        switch (s.phase) {
            case Phase::Began: dispatcher()->dispatchTouchBegan(0, s.at); break;
            case Phase::Moved: dispatcher()->dispatchTouchMoved(0, s.at); break;
            case Phase::Ended: dispatcher()->dispatchTouchEnded(0, s.at); break;
            case Phase::Cancelled: dispatcher()->dispatchTouchCancelled(0, s.at); break;
        }
        EXPECT_EQ(button->isHighlighted(), s.highlightedAfter) << "after step " << i;
    }
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(touchesBelow, c.touchesBelow) << "a claimed touch is swallowed";
    // Every gesture in the table finishes with Ended or Cancelled, so no press may be left over,
    // including when the button never claimed the touch.
    EXPECT_FALSE(button->isPushed());
}

// The event of a move depends on where the finger was and where it is now. In DragOutAndBack the
// moves go in to in (drag-inside), in to out (drag-exit), out to out (drag-outside) and out to in
// (drag-enter). BeganOutside starts at x 249, one unit left of the box: the layer gets that touch,
// and moving onto the button later does not hand it over.
INSTANTIATE_TEST_SUITE_P(
    Gestures, ControlButtonGestureTest,
    ::testing::Values(
        GestureCase{"Tap", {{Phase::Began, kCentre, true}, {Phase::Ended, kCentre, false}}, {"down", "up-inside"}, 0},
        GestureCase{"DragOutAndBack",
                    {{Phase::Began, kCentre, true},
                     {Phase::Moved, kInsideToo, true},
                     {Phase::Moved, kOutside, false},
                     {Phase::Moved, kFarOutside, false},
                     {Phase::Moved, kCentre, true},
                     {Phase::Ended, kInsideToo, false}},
                    {"down", "drag-inside", "drag-exit", "drag-outside", "drag-enter", "up-inside"},
                    0},
        GestureCase{"UpOutside",
                    {{Phase::Began, kCentre, true}, {Phase::Moved, kOutside, false}, {Phase::Ended, kOutside, false}},
                    {"down", "drag-exit", "up-outside"},
                    0},
        GestureCase{"Cancelled", {{Phase::Began, kCentre, true}, {Phase::Cancelled, kCentre, false}}, {"down", "cancel"}, 0},
        // The edge of the box is inside.
        GestureCase{"OnTheEdge", {{Phase::Began, {250, 180}, true}, {Phase::Ended, {350, 220}, false}}, {"down", "up-inside"}, 0},
        GestureCase{"BeganOutside",
                    {{Phase::Began, {249, 200}, false}, {Phase::Moved, kCentre, false}, {Phase::Ended, kCentre, false}},
                    {},
                    1}),
    [](const ::testing::TestParamInfo<GestureCase>& info) { return info.param.name; });

TEST_F(ControlButtonTest, HandlersHearOnlyTheirEventsInTheOrderAdded) {
    std::vector<std::string> order;
    button->addTargetWithActionForControlEvents([&](Ref*, EventType) { order.push_back("first"); }, EventType::TOUCH_DOWN);
    // The id is kept so that this handler alone can be changed below; the other handler is added
    // without keeping one.
    ControlButton::HandlerId second = button->addTargetWithActionForControlEvents(
        [&](Ref*, EventType e) { order.push_back(std::string("second ") + nameOf(e)); },
        EventType::TOUCH_DOWN | EventType::TOUCH_UP_INSIDE);
    tap(kCentre);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second down", "second up-inside"}));

    order.clear();
    // Takes one event away from one handler. It still hears TOUCH_UP_INSIDE, and "first" still
    // hears TOUCH_DOWN.
    button->removeTargetWithActionForControlEvents(second, EventType::TOUCH_DOWN);
    tap(kCentre);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second up-inside"}));

    order.clear();
    events.clear();
    // Without an id the removal applies to every handler, the fixture's recorder included, which
    // is why events stays empty as well.
    button->removeTargetWithActionForControlEvents(EventType::TOUCH_DOWN | EventType::TOUCH_UP_INSIDE);
    tap(kCentre);
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(events.empty()) << "every handler stopped hearing those events";
}

TEST_F(ControlButtonTest, WithoutSwallowingTheTouchAlsoReachesWhatLiesBehind) {
    tap(kCentre);
    EXPECT_EQ(touchesBelow, 0) << "swallowing by default";
    EXPECT_TRUE(button->isSwallowTouches());

    button->setSwallowTouches(false);
    events.clear();
    tap(kCentre);
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up-inside"})) << "the button still hears its touch";
    // The counter is not reset in this test, so it runs 0, 1, 1 over the three taps.
    EXPECT_EQ(touchesBelow, 1) << "and the layer behind it claims the same touch";

    button->setSwallowTouches(true);
    tap(kCentre);
    EXPECT_EQ(touchesBelow, 1) << "swallowing again";
}

TEST_F(ControlButtonTest, HandlersSeeWhereTheFingerIs) {
    std::vector<Vec2> seen;
    // The location is read inside the handler, while the event is being sent. Each of the four
    // dispatches sends one event (down, drag-inside, drag-exit, up-outside), so exactly four
    // points are expected, in world coordinates.
    button->addTargetWithActionForControlEvents([&](Ref*, EventType) { seen.push_back(button->getTouchLocation()); },
                                                ControlButton::kAllEvents);
    dispatcher()->dispatchTouchBegan(0, kCentre);
    dispatcher()->dispatchTouchMoved(0, kInsideToo);
    dispatcher()->dispatchTouchMoved(0, kOutside);
    dispatcher()->dispatchTouchEnded(0, kFarOutside);
    EXPECT_EQ(seen, (std::vector<Vec2>{kCentre, kInsideToo, kOutside, kFarOutside}));
}

TEST_F(ControlButtonTest, ClaimsInItsOwnSpaceSoScaleCounts) {
    // The holder stays at (100, 100) and its child's offset doubles: the centre moves to 100 + 2 *
    // 200 = 500, 100 + 2 * 100 = 300, and the half size grows to 100 x 40. The old centre (300,
    // 200) now misses the button, while (590, 335) hits it near its far corner.
    holder->setScale(2.0f);  // the button now covers world x 400..600, y 260..340
    tap(kCentre);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(touchesBelow, 1);
    tap({590, 335});
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up-inside"}));
    EXPECT_EQ(touchesBelow, 1);
}

TEST_F(ControlButtonTest, DisabledOrHiddenItClaimsNothing) {
    struct Case {
        const char* name;
        std::function<void(bool)> apply;  // true: take the button out of play; false: put it back
    };
    for (const Case& c : {Case{"disabled", [this](bool on) { button->setEnabled(!on); }},
                          Case{"hidden", [this](bool on) { button->setVisible(!on); }},
                          Case{"hidden parent", [this](bool on) { holder->setVisible(!on); }}}) {
        events.clear();
        // Both records start fresh for each case, because the second tap of the previous case left
        // two events behind.
        touchesBelow = 0;
        c.apply(true);
        tap(kCentre);
        EXPECT_TRUE(events.empty()) << c.name;
        EXPECT_EQ(touchesBelow, 1) << c.name << ": the touch goes on to what lies below";
        c.apply(false);
        tap(kCentre);
        EXPECT_EQ(events.size(), 2u) << c.name << ": it works again";
    }
}

TEST_F(ControlButtonTest, DisablingOrLeavingTheSceneDuringAPressDropsIt) {
    dispatcher()->dispatchTouchBegan(0, kCentre);
    // Disabling drops the press silently: the highlight goes, no "cancel" is sent, and the touch
    // end that follows sends nothing either.
    button->setEnabled(false);
    EXPECT_FALSE(button->isHighlighted());
    dispatcher()->dispatchTouchEnded(0, kCentre);
    EXPECT_EQ(events, (std::vector<std::string>{"down"}));

    button->setEnabled(true);
    events.clear();
    dispatcher()->dispatchTouchBegan(0, kCentre);
    RefPtr<ControlButton> keep = button;
    // The button leaves and returns within the same press. Being back in the scene does not revive
    // that press, so the touch end below adds no "up-inside".
    holder->removeChild(button.get(), false);
    holder->addChild(button);
    dispatcher()->dispatchTouchEnded(0, kCentre);
    EXPECT_EQ(events, (std::vector<std::string>{"down"}));
    EXPECT_FALSE(button->isPushed());
    tap(kCentre);
    // The list was not cleared after the interrupted press, so its lone "down" comes before the
    // two events of the new tap.
    EXPECT_EQ(events, (std::vector<std::string>{"down", "down", "up-inside"})) << "it listens again after coming back";
}

TEST_F(ControlButtonTest, TracksOneTouchAtATime) {
    dispatcher()->dispatchTouchBegan(0, kCentre);
    // This point lies inside the box and would be claimed on its own. It is refused only because
    // touch 0 still holds the button, and so it falls through to the layer.
    dispatcher()->dispatchTouchBegan(1, kInsideToo);
    EXPECT_EQ(touchesBelow, 1) << "the second finger is not the button's";
    dispatcher()->dispatchTouchEnded(1, kInsideToo);
    EXPECT_TRUE(button->isHighlighted());
    dispatcher()->dispatchTouchEnded(0, kCentre);
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up-inside"}));
}

TEST_F(ControlButtonTest, AHandlerMayRemoveTheButtonAndItsHolder) {
    // The touch-down handler takes the whole holder out of the scene and drops every outside reference
    // to the button, so the button's dispatch is the last thing keeping it alive.
    int downs = 0;
    button->addTargetWithActionForControlEvents(
        [this, &downs](Ref*, EventType) {
            ++downs;
            // The holder must leave its parent before the member is cleared, since the call goes
            // through that member.
            holder->removeFromParent();
            holder = nullptr;
            button = nullptr;
        },
        EventType::TOUCH_DOWN);
    // A handler after it still runs on a live button.
    int laterCalls = 0;
    // Works through sender, because the button member is already null when this handler runs.
    button->addTargetWithActionForControlEvents(
        [&laterCalls](Ref* sender, EventType) {
            ++laterCalls;
            EXPECT_EQ(static_cast<ControlButton*>(sender)->getDescription(), "ControlButton");
        },
        EventType::TOUCH_DOWN);
    dispatcher()->dispatchTouchBegan(0, kCentre);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(laterCalls, 1);
    EXPECT_EQ(touchesBelow, 0) << "the touch was the button's even though it is gone";
    // The rest of the gesture belongs to a button that is gone: no event is recorded for it, and
    // the final count of 1 comes from the tap alone.
    dispatcher()->dispatchTouchMoved(0, kOutside);
    dispatcher()->dispatchTouchEnded(0, kCentre);
    EXPECT_EQ(events, (std::vector<std::string>{"down"}));
    tap(kCentre);
    EXPECT_EQ(touchesBelow, 1);
}

TEST_F(ControlButtonTest, AHandlerRemovedByAnEarlierOneIsNotCalled) {
    // Captured by reference because the remover is registered before the id exists; the real id is
    // stored before the first tap, when the remover reads it.
    ControlButton::HandlerId later = 0;
    int laterCalls = 0;
    button->addTargetWithActionForControlEvents(
        [&](Ref*, EventType) { button->removeTargetWithActionForControlEvents(later, ControlButton::kAllEvents); },
        EventType::TOUCH_DOWN);
    later = button->addTargetWithActionForControlEvents([&](Ref*, EventType) { ++laterCalls; }, ControlButton::kAllEvents);
    tap(kCentre);
    EXPECT_EQ(laterCalls, 0);
    // Removal by id leaves the recorder alone, so both events of the tap still arrive there.
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up-inside"}));
}

TEST_F(ControlButtonTest, ShowsTheBackgroundOfItsState) {
    // Deliberately smaller than the button, so that the size check below proves the stretching.
    // The expected position (50, 20) is the middle of 100 x 40.
    RefPtr<Scale9Sprite> pressed = blankBackground(10, 10);
    RefPtr<Scale9Sprite> off = blankBackground(10, 10);
    Scale9Sprite* normal = button->getBackgroundSpriteForState(ControlButton::State::NORMAL);
    EXPECT_EQ(button->getBackgroundSpriteForState(ControlButton::State::HIGHLIGHTED), normal) << "falls back to normal";
    button->setBackgroundSpriteForState(pressed, ControlButton::State::HIGHLIGHTED);
    button->setBackgroundSpriteForState(off, ControlButton::State::DISABLED);
    EXPECT_EQ(pressed->getContentSize(), Size(100, 40)) << "stretched to the button";
    EXPECT_EQ(pressed->getPosition(), Vec2(50, 20));

    // Collects every visible background instead of testing one, so each comparison also proves
    // that the other two are hidden.
    auto shown = [&] {
        std::vector<const Node*> visible;
        for (const Node* b : {static_cast<const Node*>(normal), static_cast<const Node*>(pressed.get()),
                              static_cast<const Node*>(off.get())})
            if (b->isVisible()) visible.push_back(b);
        return visible;
    };
    EXPECT_EQ(shown(), std::vector<const Node*>{normal});
    dispatcher()->dispatchTouchBegan(0, kCentre);
    EXPECT_EQ(shown(), std::vector<const Node*>{pressed.get()});
    dispatcher()->dispatchTouchMoved(0, kOutside);
    // The press is still held here, but the background follows the highlight, which ends when the
    // finger leaves the box.
    EXPECT_EQ(shown(), std::vector<const Node*>{normal});
    dispatcher()->dispatchTouchEnded(0, kOutside);
    button->setEnabled(false);
    EXPECT_EQ(button->getState(), ControlButton::State::DISABLED);
    EXPECT_EQ(shown(), std::vector<const Node*>{off.get()});
}

TEST_F(ControlButtonTest, ZoomsOnlyWhenAskedAndRestoresItsScale) {
    EXPECT_FALSE(button->getZoomOnTouchDown());
    // A starting scale other than 1 shows that the zoom multiplies the button's own scale and that
    // release brings back 0.5, not 1.
    button->setScale(0.5f);
    dispatcher()->dispatchTouchBegan(0, kCentre);
    EXPECT_FLOAT_EQ(button->getScaleX(), 0.5f);
    dispatcher()->dispatchTouchEnded(0, kCentre);

    button->setZoomOnTouchDown(true);
    dispatcher()->dispatchTouchBegan(0, kCentre);
    EXPECT_FLOAT_EQ(button->getScaleX(), 0.5f * ControlButton::kZoomFactor);
    EXPECT_FLOAT_EQ(button->getScaleY(), 0.5f * ControlButton::kZoomFactor);
    dispatcher()->dispatchTouchEnded(0, kCentre);
    EXPECT_FLOAT_EQ(button->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(button->getScaleY(), 0.5f);
}

TEST_F(ControlButtonTest, SizesByTitleAndMarginsUnlessAPreferredSizeIsSet) {
    // Without a rasteriser a 20-point label of four Latin characters estimates 48 x 24.
    RefPtr<ControlButton> titled = ControlButton::create("Play", "", 20.0f);
    ASSERT_NE(titled, nullptr);
    ASSERT_NE(titled->getTitleLabel(), nullptr);
    EXPECT_EQ(titled->getTitleLabel()->getString(), "Play");
    // Read from the label, so the expected size is text plus a margin on both sides whatever the
    // text measures.
    const Size text = titled->getTitleLabel()->getContentSize();
    EXPECT_EQ(titled->getContentSize(),
              Size(text.width + 2 * ControlButton::kDefaultMarginH, text.height + 2 * ControlButton::kDefaultMarginV));
    EXPECT_EQ(titled->getTitleLabel()->getPosition(),
              Vec2(titled->getContentSize().width / 2, titled->getContentSize().height / 2));

    // The preferred size replaces the sum of text and margins. The background takes it over and
    // the label is centred again at (200 / 2, 80 / 2).
    titled->setPreferredSize({200, 80});
    EXPECT_EQ(titled->getContentSize(), Size(200, 80));
    EXPECT_EQ(titled->getBackgroundSprite()->getContentSize(), Size(200, 80));
    EXPECT_EQ(titled->getTitleLabel()->getPosition(), Vec2(100, 40));

    EXPECT_EQ(button->getContentSize(), Size(100, 40)) << "a background alone gives its own size";
    EXPECT_EQ(button->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    // A null background yields no button at all, so callers of this overload have to check the
    // result.
    EXPECT_EQ(ControlButton::create(RefPtr<Scale9Sprite>()), nullptr);
}

}  // namespace
