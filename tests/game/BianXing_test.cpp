// BianXing: the opening, a tap, a drag and the glide back, the transformation and refresh, driven by
// touches through the real dispatch and time frame by frame.
#include "Classes/BianXing.h"

#include "engine/assets/AnimationCache.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "tests/game/PageModeTestSupport.h"

namespace {

using pagemodetest::character;
using stage::Vec2;
using Strings = std::vector<std::string>;

// Where the character rests, in the world: the layer's (265, 115) with the layer at (250, 90).
const Vec2 kZiWorld{515, 205};

class BianXingTest : public pagemodetest::PageModeTest {
protected:
    BianXing* open() {
        stage::RefPtr<BianXing> layer = BianXing::create();
        EXPECT_EQ(layer->getState(), STATE_CREATED);
        layer->init(character());
        layer_ = show(layer);
        return layer_;
    }
    void press(int tag) { tapButton(layer_->getButtons(), tag); }
    std::string zi() const { return shown(layer_->getZiSprite()); }
    // The frames the character shows over `seconds`, one name per change.
    Strings framesOver(double seconds) {
        Strings seen;
        for (int64_t i = 0; i < stage::HeadlessHost::framesIn(seconds); ++i) {
            if (seen.empty() || seen.back() != zi()) seen.push_back(zi());
            frames(1);
        }
        return seen;
    }
    // Drags the character from its place to `to` (world) in 10 moves, finger still down.
    void dragTo(Vec2 to) {
        host().touchDown(kZiWorld.x, kZiWorld.y);
        for (int i = 1; i <= 10; ++i) {
            host().touchMove(kZiWorld.x + (to.x - kZiWorld.x) * i / 10, kZiWorld.y + (to.y - kZiWorld.y) * i / 10);
            frames(1);
        }
    }

    BianXing* layer_ = nullptr;
};

TEST_F(BianXingTest, OpensWithItsOpeningOnceAndTheCharactersVoice) {
    BianXing* layer = open();
    EXPECT_EQ(layer->getState(), STATE_READY);
    EXPECT_EQ(layer->getContentSize(), stage::Size(500, 250));
    EXPECT_EQ(layer->getOpacity(), 0);
    EXPECT_EQ(layer->getZiSprite()->getPosition(), Vec2(265, 115));
    EXPECT_EQ(effects(), Strings{"zi.mp3"});
    EXPECT_EQ(newLinesWith("ZISOUND").size(), 1u);
    EXPECT_EQ(framesOver(1.0), (Strings{"kai0.png", "kai1.png", "kai2.png", "kai3.png", "kai4.png", "kai5.png"}));
    EXPECT_EQ(framesOver(1.0), Strings{"kai5.png"}) << "once, and it stays on its last frame";
    EXPECT_NE(stage::AnimationCache::getInstance().getAnimation("kai%d.png"), nullptr);

    const struct {
        int tag;
        const char* picture;
        Vec2 at;
    } buttons[] = {{1004, "refresh_page4_1.png", {560, 230}}, {1005, "anniu7_page4_1.png", {488, 135}}};
    for (const auto& b : buttons) {
        auto* item = dynamic_cast<stage::MenuItemImage*>(layer->getButtons()->getChildByTag(b.tag));
        ASSERT_NE(item, nullptr) << b.tag;
        EXPECT_EQ(item->getPosition(), b.at);
        EXPECT_EQ(item->getNormalImage()->getResourceName(), b.picture);
    }
}

TEST_F(BianXingTest, ATapPlaysThePullOnceSilently) {
    BianXing* layer = open();
    wait(1.0);
    effects();
    host().tap(kZiWorld.x + 40, kZiWorld.y - 40);  // inside the character's 100 x 100 box
    EXPECT_EQ(layer->getState(), STATE_RELEASED);
    EXPECT_EQ(framesOver(0.6), (Strings{"zi_end.png", "la0.png", "la1.png", "la2.png", "la3.png", "zi_end.png"}));
    EXPECT_EQ(framesOver(0.5), Strings{"zi_end.png"});
    EXPECT_EQ(effects(), Strings{});

    // A touch beside the character is refused but leaves the layer pressed; the next tap still plays.
    host().tap(kZiWorld.x + 60, kZiWorld.y);
    EXPECT_EQ(layer->getState(), STATE_PRESSED);
    EXPECT_EQ(framesOver(0.2), Strings{"zi_end.png"});
    host().tap(kZiWorld.x, kZiWorld.y);
    frames(1);
    EXPECT_EQ(zi(), "la0.png");
}

TEST_F(BianXingTest, ADragLoopsThePullWithTheTouchVoiceAndGlidesBackBusy) {
    BianXing* layer = open();
    wait(1.0);
    effects();
    dragTo({700, 300});
    EXPECT_EQ(layer->getState(), STATE_DRAGGING);
    EXPECT_EQ(layer->getZiSprite()->getPosition(), Vec2(450, 210)) << "under the finger, in the layer";
    EXPECT_EQ(effects(), Strings{"loop:touch.mp3"});
    const Strings pulling = framesOver(1.0);
    EXPECT_GE(std::count(pulling.begin(), pulling.end(), "la0.png"), 2) << "the pull loops while held";
    EXPECT_GE(std::count(pulling.begin(), pulling.end(), "la3.png"), 2);

    host().touchUp(700, 300);
    EXPECT_TRUE(layer->isBusy());
    EXPECT_EQ(layer->getState(), STATE_RELEASED);
    wait(0.2);
    // Gliding back: the character, the transform button and refresh take nothing (refresh clicks).
    const Vec2 now = layer->getZiSprite()->convertToWorldSpaceAR(Vec2(0, 0));
    host().tap(now.x, now.y);
    press(BianXing::kTagTransform);
    press(BianXing::kTagRefresh);
    EXPECT_EQ(layer->getState(), STATE_RELEASED);
    EXPECT_EQ(effects(), Strings{"s1.wav"});
    EXPECT_TRUE(layer->isBusy());
    EXPECT_NE(layer->getZiSprite()->getPosition(), Vec2(265, 115));

    wait(0.2);  // 0.45 s after the release: still on the way
    EXPECT_TRUE(layer->isBusy());
    EXPECT_EQ(effects(), Strings{});
    frames(4);  // 0.5 s and a frame
    EXPECT_FALSE(layer->isBusy());
    EXPECT_EQ(layer->getZiSprite()->getPosition(), Vec2(265, 115));
    EXPECT_EQ(effects(), (Strings{"stopall", "zi.mp3"}));
    EXPECT_TRUE(audio().liveEffectIds().size() == 1u && audio().effectName(audio().liveEffectIds()[0]) == "zi.mp3");
    EXPECT_EQ(framesOver(0.5), Strings{"zi_end.png"});
}

TEST_F(BianXingTest, TheTransformationLocksTouchesUntilRefreshAndPlaysAgainWhenPressedAgain) {
    BianXing* layer = open();
    wait(1.0);
    effects();
    press(BianXing::kTagTransform);
    EXPECT_EQ(layer->getState(), STATE_TRANSFORMED);
    EXPECT_EQ(effects(), Strings{"zi.mp3"});
    frames(1);
    EXPECT_EQ(framesOver(0.7), (Strings{"bx0.png", "bx1.png", "bx2.png", "bx3.png", "bx4.png"}));

    // Transformed: a drag neither moves the character nor starts its voice.
    dragTo({700, 300});
    host().touchUp(700, 300);
    EXPECT_EQ(layer->getState(), STATE_TRANSFORMED);
    EXPECT_EQ(layer->getZiSprite()->getPosition(), Vec2(265, 115));
    EXPECT_EQ(effects(), Strings{});

    // Pressed again from STATE_TRANSFORMED the transformation plays again.
    press(BianXing::kTagTransform);
    EXPECT_EQ(effects(), Strings{"zi.mp3"});
    frames(1);
    EXPECT_EQ(zi(), "bx0.png");

    press(BianXing::kTagRefresh);
    EXPECT_EQ(layer->getState(), STATE_READY);
    EXPECT_EQ(effects(), Strings{"s1.wav"});
    EXPECT_EQ(framesOver(0.5), Strings{"zi_end.png"}) << "refresh does not replay the opening";
    host().tap(kZiWorld.x, kZiWorld.y);
    EXPECT_EQ(layer->getState(), STATE_RELEASED);
}

TEST_F(BianXingTest, TransformDuringADragEndsThePullAndKeepsItsLock) {
    BianXing* layer = open();
    dragTo({700, 300});
    effects();
    // A second finger on the transform button while the first still holds the character.
    const stage::Node* button = layer->getButtons()->getChildByTag(BianXing::kTagTransform);
    const Vec2 at = worldOf(button);
    host().touchDown(at.x, at.y, 1);
    frames(1);
    host().touchUp(at.x, at.y, 1);
    EXPECT_EQ(layer->getZiSprite()->getPosition(), Vec2(265, 115));
    EXPECT_EQ(effects(), (Strings{"stop", "zi.mp3"})) << "the looped touch voice stops";
    host().touchMove(650, 300);
    EXPECT_EQ(layer->getZiSprite()->getPosition(), Vec2(265, 115)) << "the first finger no longer carries it";
    host().touchUp(650, 300);
    EXPECT_EQ(layer->getState(), STATE_TRANSFORMED);
    EXPECT_FALSE(layer->isBusy());
    host().tap(kZiWorld.x, kZiWorld.y);
    EXPECT_EQ(layer->getState(), STATE_TRANSFORMED) << "still locked until refresh";
}

TEST_F(BianXingTest, ACancelledDragGlidesBackAndLeavingStopsTheTouchVoice) {
    BianXing* layer = open();
    effects();
    dragTo({700, 300});
    host().touchCancel(700, 300);
    EXPECT_TRUE(layer->isBusy());
    wait(0.6);
    EXPECT_FALSE(layer->isBusy());
    EXPECT_EQ(layer->getZiSprite()->getPosition(), Vec2(265, 115));
    EXPECT_EQ(effects(), (Strings{"loop:touch.mp3", "stopall", "zi.mp3"}));

    // Taken away in the middle of a drag (another mode chosen): the looped voice stops with it.
    dragTo({700, 300});
    ASSERT_EQ(effects(), Strings{"loop:touch.mp3"});
    stage::RefPtr<stage::Node> keep(layer);
    layer->removeFromParent();
    EXPECT_EQ(effects(), Strings{"stop"});
    EXPECT_TRUE(audio().liveEffectIds().empty() ||
                audio().effectName(audio().liveEffectIds()[0]) != "touch.mp3");
    host().touchUp(700, 300);
}

// While one finger drags the character, a second finger (beside it, on it, or on refresh) must not
// make the layer forget the drag: when the fingers lift the character glides back and its looped touch
// voice stops. Before, the lift was taken for a tap, and the voice looped on with the character left
// where the finger had been.
TEST_F(BianXingTest, ASecondFingerDuringADragLeavesNoTouchVoiceLooping) {
    enum class Second { Beside, OnTheCharacter, OnRefresh };
    const struct {
        Second second;
        bool secondLiftsLast;
        const char* why;
    } cases[] = {
        {Second::Beside, false, "a touch beside the character, refused"},
        {Second::OnTheCharacter, false, "a touch on the character, lifted before the dragging finger"},
        {Second::OnTheCharacter, true, "a touch on the character, lifted after the dragging finger"},
        {Second::OnRefresh, false, "refresh pressed with the other hand"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        BianXing* layer = open();
        wait(1.0);
        dragTo({700, 300});
        ASSERT_EQ(layer->getState(), STATE_DRAGGING);
        Vec2 at{kZiWorld.x + 60, kZiWorld.y};
        if (c.second == Second::OnTheCharacter) at = layer->getZiSprite()->convertToWorldSpaceAR(Vec2(0, 0));
        if (c.second == Second::OnRefresh) at = worldOf(layer->getButtons()->getChildByTag(BianXing::kTagRefresh));
        host().touchDown(at.x, at.y, 1);
        frames(1);
        if (c.secondLiftsLast) {
            host().touchUp(700, 300);
            frames(1);
            host().touchUp(at.x, at.y, 1);
        } else {
            host().touchUp(at.x, at.y, 1);
            frames(1);
            host().touchUp(700, 300);
        }
        wait(0.6);
        EXPECT_FALSE(layer->isBusy());
        EXPECT_EQ(layer->getZiSprite()->getPosition(), Vec2(265, 115)) << "back in its place";
        for (unsigned id : audio().liveEffectIds()) EXPECT_NE(audio().effectName(id), "touch.mp3") << "still looping";
        effects();
    }
}

}  // namespace
