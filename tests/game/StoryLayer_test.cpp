// StoryLayer: the conventions every story episode shares, shown on a small episode of one object.
//
// The guide's cycle and its timings, a tap cutting the talk, the guide rectangle calling the guide
// back, the lock's and the lookups' failed-check lines, the praise number following `progress`, the
// error counter outliving an episode, the back and menu keys, and the end: the go button of episodes 1
// and 2, the prop reward of a third episode the first time and the go button later, with the progress
// flags each leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Classes/StoryLayer.h"
#include "engine/actions/Actions.h"
#include "engine/scene/LayerColor.h"
#include "tests/game/StoryTestSupport.h"

namespace {

using stage::Vec2;

// One object at (300, 300) that counts its taps; two taps on it finish the episode (state 2) after
// the guide's next talk, whose second voice is the closing one.
class OneThingEpisode : public StoryLayer {
public:
    explicit OneThingEpisode(int number) : StoryLayer({3, {SCENE_APPLE1, SCENE_APPLE2, SCENE_APPLE3}, number}) {}
    static stage::RefPtr<OneThingEpisode> create(int number) {
        stage::RefPtr<OneThingEpisode> layer(new OneThingEpisode(number));
        return layer->init() ? layer : nullptr;
    }
    bool init() override {
        if (!stage::Layer::init()) return false;
        listenForKeys();
        listenForTouches();
        addAnimationFiles({"mentor/mentor_animation.xml"});
        initlizeMentor();
        stage::RefPtr<stage::Sprite> thing = createSprite("mouse.png");
        thing->setPosition(300.0f, 300.0f);
        addChild(thing, 1);
        addSprite(thing.get(), "thing");
        setState(0);
        lockedTouch();
        tapMentor(0.0f);
        return true;
    }
    int taps = 0;
    bool goalMet = false;
    using StoryLayer::progress;

protected:
    void mentorSpeak() override { speakInstruction(APPLE1_MENTOR1, APPLE1_MENTOR2, goalMet); }
    void mentorDidLeave() override {
        if (goalMet && !isState(2)) {
            setState(2);
            // A third episode shows its end straight away (its reward locks touch itself).
            if (getEpisode().number < 3) {
                gameOver();
            } else {
                didGameOver(0.0f);
            }
        }
    }
    bool isEpisodeFinished() const override { return isState(2); }
    bool tapObjects(stage::Touch* touch) override {
        if (!isTapSprite(getSprite("thing"), convertToNodeSpace(touch->getLocation()))) return false;
        ++taps;
        ++progress;
        if (taps == 2) {
            goalMet = true;
            tapMentor(0.0f);
        }
        return true;
    }
};

class StoryLayerTest : public storytest::StoryTest {
protected:
    OneThingEpisode* show(int number) {
        addStoryFrames();  // again: a scene change asked for by an earlier episode empties the caches
        return showEpisode(OneThingEpisode::create(number));
    }
    // Past the opening: the talk cut by a tap and the guide's leave (1.0 s) over.
    OneThingEpisode* showAndOpen(int number) {
        OneThingEpisode* e = show(number);
        wait(1.05);  // the guide is down and talking
        tapNothing();
        wait(1.05);
        effectsPlayed();
        voicesPlayed();
        return e;
    }
    // Two taps on the object, the closing talk heard out (1.0 s down, 1.5 s, 1.0 s up).
    void finish(OneThingEpisode* e) {
        tapAt({300, 300});
        tapAt({300, 300});
        ASSERT_TRUE(e->goalMet);
        wait(3.7);
    }
};

}  // namespace

TEST_F(StoryLayerTest, TheGuideComesDownTalksAndGoesBackUp) {
    OneThingEpisode* e = show(1);
    stage::Sprite* guide = e->getMentor();
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->getResourceName(), "mentor_appear0.png")
        << "made from mentor/mentor.png, it shows its appear animation at once";
    EXPECT_EQ(guide->getLocalZOrder(), StoryLayer::kMentorZ);
    EXPECT_EQ(effectsPlayed().front(), "s9.wav");
    EXPECT_FALSE(e->canTap());
    EXPECT_FALSE(e->isMentorShown());

    // The jump and the appear animation both take 1.0 s; then the voice and the talking animation.
    wait(1.0);
    EXPECT_NEAR(guide->getPositionX(), 940.0f, 0.01f);
    EXPECT_NEAR(guide->getPositionY(), 470.0f, 0.01f);
    EXPECT_TRUE(e->isMentorShown());
    EXPECT_EQ(voicesPlayed(), std::vector<std::string>{"APPLE1_MENTOR1"});
    EXPECT_EQ(e->getState(), 0);

    // The voice lasts 2.0 s: then the voice is silenced, "s10.mp3", and the guide jumps back up.
    wait(1.95);
    EXPECT_TRUE(e->isMentorShown());
    effectsPlayed();
    wait(0.05);
    EXPECT_FALSE(e->isMentorShown());
    EXPECT_EQ(voicesPlayed(), std::vector<std::string>{"KDNULLSOUND"});
    EXPECT_EQ(effectsPlayed(), (std::vector<std::string>{"KDNULLSOUND.mp3", "s10.mp3"}));
    EXPECT_FALSE(e->canTap());

    wait(1.0);
    EXPECT_NEAR(guide->getPositionX(), 940.0f, 0.01f);
    EXPECT_NEAR(guide->getPositionY(), 530.0f, 0.01f);
    EXPECT_TRUE(e->canTap()) << "touch opens when the leave animation ends";
    EXPECT_EQ(e->getState(), 1) << "the opening talk is over";
    EXPECT_EQ(guide->getResourceName(), "mentor.png");
    EXPECT_TRUE(newLinesWith("FUNCTION:").empty()) << "the cycle locks and unlocks once each";
}

TEST_F(StoryLayerTest, ATapCutsTheTalkAndDoesNothingElse) {
    OneThingEpisode* e = show(1);
    wait(1.5);
    ASSERT_TRUE(e->isMentorShown());
    effectsPlayed();
    tapAt({300, 300});  // on the object
    EXPECT_FALSE(e->isMentorShown());
    EXPECT_EQ(e->taps, 0) << "the tap only ends the talk";
    EXPECT_EQ(effectsPlayed(), (std::vector<std::string>{"KDNULLSOUND.mp3", "s10.mp3"}));

    // Touch stays locked through the leave; a tap meanwhile is ignored.
    wait(0.5);
    tapAt({300, 300});
    EXPECT_EQ(e->taps, 0);
    wait(0.55);
    ASSERT_TRUE(e->canTap());
    tapAt({300, 300});
    EXPECT_EQ(e->taps, 1);

    // The cut talk's own leave timer (2.0 s after the voice) finds the guide up and does nothing.
    effectsPlayed();
    wait(1.0);
    EXPECT_TRUE(effectsPlayed().empty());
}

TEST_F(StoryLayerTest, TheGuideRectangleCallsTheGuideBackWithTheSameVoice) {
    OneThingEpisode* e = showAndOpen(1);
    // Outside the object and the rectangle: nothing.
    tapAt({600, 100});
    EXPECT_TRUE(effectsPlayed().empty());
    EXPECT_TRUE(e->canTap());

    struct Case {
        const char* name;
        Vec2 at;
    } const cases[] = {{"lower left corner", {900, 450}}, {"inside", {960, 520}}, {"upper right corner", {1023, 575}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tapAt(c.at);
        EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"s9.wav"});
        EXPECT_FALSE(e->canTap());
        wait(1.0);
        EXPECT_EQ(voicesPlayed(), std::vector<std::string>{"APPLE1_MENTOR1"});
        tapNothing();
        wait(1.0);
        EXPECT_TRUE(e->canTap());
        effectsPlayed();
        voicesPlayed();
    }
    tapAt({899, 449});  // just outside
    EXPECT_TRUE(effectsPlayed().empty());
}

TEST_F(StoryLayerTest, TheLockAndTheLookupsReportTheirFailedChecks) {
    OneThingEpisode* e = showAndOpen(1);
    newLinesWith("");
    struct Case {
        const char* name;
        std::function<void()> call;
        std::vector<std::string> lines;
        bool canTapAfter;
    } const cases[] = {
        {"lock an open touch", [e] { e->lockedTouch(); }, {}, false},
        {"lock it again", [e] { e->lockedTouch(); }, {"FUNCTION:lockedTouch LINE:88", "ERROR !_canTap"}, false},
        {"unlock a locked touch", [e] { e->unlockedTouch(); }, {}, true},
        {"unlock it again", [e] { e->unlockedTouch(); }, {"FUNCTION:unlockedTouch LINE:97", "ERROR _canTap"}, true},
        {"a name not recorded", [e] { EXPECT_EQ(e->getSprite("nothing"), nullptr); }, {"FUNCTION:getSprite LINE:122", "ERROR 1"}, true},
        {"a null sprite", [e] { EXPECT_FALSE(e->isTapSprite(nullptr, {0, 0})); }, {"FUNCTION:isTapSprite LINE:131", "ERROR 1"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.call();
        EXPECT_EQ(newLinesWith(""), c.lines);
        EXPECT_EQ(e->canTap(), c.canTapAfter);
        EXPECT_EQ(e->isLocked(), c.canTapAfter) << "isLocked answers with the flag itself";
    }
}

TEST_F(StoryLayerTest, NamedSpritesKeepTheFirstOfANameAndForgetRemovedOnes) {
    OneThingEpisode* e = showAndOpen(1);
    stage::Sprite* first = e->getSprite("thing");
    ASSERT_NE(first, nullptr);
    stage::RefPtr<stage::Sprite> second = e->createSprite("mouse.png");
    e->addChild(second);
    e->addSprite(second.get(), "thing");
    EXPECT_EQ(e->getSprite("thing"), first);

    // A frame that the sheets lack gives an empty sprite (the engine logs it), never null.
    stage::RefPtr<stage::Sprite> missing = e->createSprite("no_such_frame.png");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->getContentSize().width, 0.0f);

    // The bounding box in the parent's space, edges included.
    EXPECT_TRUE(e->isTapSprite(first, {260, 270}));
    EXPECT_TRUE(e->isTapSprite(first, {340, 330}));
    EXPECT_FALSE(e->isTapSprite(first, {341, 300}));

    stage::RefPtr<stage::Sprite> kept(first);
    e->removeSprite("thing");
    EXPECT_EQ(kept->getParent(), nullptr);
    EXPECT_EQ(e->getNamedSprites().count("thing"), 0u);
    EXPECT_EQ(e->getSprite("thing"), nullptr);
}

TEST_F(StoryLayerTest, PraiseFollowsProgress) {
    OneThingEpisode* e = showAndOpen(1);
    struct Case {
        int progress;
        const char* voice;
    } const cases[] = {{0, "a_right1"}, {1, "a_right2"}, {4, "a_right5"}, {5, "a_right1"}, {7, "a_right3"}};
    for (const Case& c : cases) {
        e->progress = c.progress;
        e->playV();
        EXPECT_EQ(voicesPlayed(), std::vector<std::string>{c.voice}) << "progress " << c.progress;
    }
}

TEST_F(StoryLayerTest, TheErrorCounterOutlivesTheEpisode) {
    OneThingEpisode* first = showAndOpen(1);
    first->playError();
    first->playError();
    EXPECT_EQ(voicesPlayed(), (std::vector<std::string>{"a_error1", "a_error2"}));

    OneThingEpisode* second = showAndOpen(2);  // the first episode is gone
    for (int i = 0; i < 4; ++i) second->playError();
    EXPECT_EQ(voicesPlayed(), (std::vector<std::string>{"a_error3", "a_error4", "a_error5", "a_error1"}));
    EXPECT_EQ(StoryLayer::getErrorCount(), 6);
}

TEST_F(StoryLayerTest, TheMenuKeyStaysAndEveryOtherKeyLeavesForTheMainScene) {
    show(1);
    wait(1.5);  // during the guide's talk
    game()->currentScene = SCENE_APPLE1;
    host().keyReleased(stage::KeyCode::MENU);
    host().step(1);
    EXPECT_EQ(game()->currentScene, SCENE_APPLE1);
    for (stage::KeyCode key : {stage::KeyCode::BACK, stage::KeyCode::ESCAPE}) {
        game()->currentScene = SCENE_APPLE1;
        host().keyReleased(key);
        EXPECT_EQ(game()->currentScene, SCENE_MAIN);
        show(1);
    }
}

TEST_F(StoryLayerTest, EpisodesOneAndTwoEndWithTheGoButtonToTheNextEpisode) {
    struct Case {
        int number;
        SceneType next;
    } const cases[] = {{1, SCENE_APPLE2}, {2, SCENE_APPLE3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        OneThingEpisode* e = showAndOpen(c.number);
        finish(e);
        EXPECT_EQ(voicesPlayed(), (std::vector<std::string>{"APPLE1_MENTOR1", "APPLE1_MENTOR2", "KDNULLSOUND"}))
            << "the closing talk cuts the first voice at once";
        stage::Sprite* go = e->getGoButton();
        ASSERT_NE(go, nullptr);
        EXPECT_EQ(go->getResourceName(), StoryLayer::kGoButtonPicture);
        EXPECT_EQ(go->getPosition(), (Vec2{512, 288}));
        EXPECT_TRUE(e->canTap());
        // Pulsing: 1.0 -> 1.4 -> 1.0, 0.5 s each way.
        float smallest = 10.0f, largest = 0.0f;
        for (int frame = 0; frame < 60; ++frame) {
            host().step(1);
            smallest = std::min(smallest, go->getScale());
            largest = std::max(largest, go->getScale());
        }
        EXPECT_NEAR(smallest, 1.0f, 0.01f);
        EXPECT_NEAR(largest, 1.4f, 0.01f);
        effectsPlayed();
        tapAt({50, 50});  // anywhere
        EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"s1.wav"});
        EXPECT_EQ(game()->currentScene, c.next);
    }
    EXPECT_FALSE(gametest::fs::exists(saveDataFile())) << "episodes 1 and 2 save nothing";
}

TEST_F(StoryLayerTest, AThirdEpisodeGivesThePropTheFirstTimeAndTheGoButtonAfter) {
    // First completion: the Apple prop over the dark layer, the flags set and saved at once.
    OneThingEpisode* e = showAndOpen(3);
    game()->newPropFlag = 0;
    finish(e);
    EXPECT_EQ(e->getGoButton(), nullptr);
    stage::LayerColor* shade = e->getRewardLayer();
    ASSERT_NE(shade, nullptr);
    EXPECT_EQ(shade->getLocalZOrder(), 7);
    EXPECT_EQ(shade->getOpacity(), 100);
    EXPECT_EQ(shade->getContentSize(), (stage::Size{1024, 576}));
    ASSERT_EQ(shade->getChildrenCount(), 1u);
    auto* prop = dynamic_cast<stage::Sprite*>(shade->getChildren()[0].get());
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(prop->getResourceName(), "main/main_daoju3_1.png");
    EXPECT_EQ(prop->getPosition(), (Vec2{512, 288}));
    EXPECT_EQ(prop->getChildrenCount(), 1u) << "the sparkle";
    EXPECT_FALSE(e->canTap()) << "locked while the prop comes in";
    EXPECT_FALSE(game()->lock[3]);
    EXPECT_TRUE(game()->pass[3]);
    EXPECT_TRUE(game()->light[3]);
    EXPECT_EQ(game()->newPropFlag, 1);
    std::vector<uint8_t> bytes = saved();
    ASSERT_EQ(bytes.size(), 28u);
    EXPECT_EQ(bytes[0 + 3], 0) << "lock";
    EXPECT_EQ(bytes[5 + 3], 1) << "pass";
    EXPECT_EQ(bytes[10 + 3], 1) << "light";
    wait(0.5);
    EXPECT_FLOAT_EQ(prop->getScale(), 1.0f);
    EXPECT_TRUE(e->canTap());
    effectsPlayed();
    tapAt({50, 50});
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"s1.wav"});
    EXPECT_EQ(game()->currentScene, SCENE_MAIN);

    // Again, with the story passed: the go button, and the flags stay as they were.
    game()->light[3] = false;
    game()->lock[3] = true;  // would be cleared by a second reward
    game()->newPropFlag = 0;
    gametest::fs::remove(saveDataFile());
    OneThingEpisode* again = showAndOpen(3);
    finish(again);
    EXPECT_EQ(again->getRewardLayer(), nullptr);
    ASSERT_NE(again->getGoButton(), nullptr);
    EXPECT_TRUE(game()->lock[3]);
    EXPECT_FALSE(game()->light[3]);
    EXPECT_EQ(game()->newPropFlag, 0);
    EXPECT_FALSE(gametest::fs::exists(saveDataFile()));
}

TEST_F(StoryLayerTest, AReminderPulsesOnItsSpriteUntilRemovedOrTheGuideIsCalled) {
    frame(StoryLayer::kRemindFrame, 40, 40);
    OneThingEpisode* e = showAndOpen(1);
    stage::Sprite* thing = e->getSprite("thing");
    e->addRemind(thing);
    stage::Node* marker = thing->getChildByTag(StoryLayer::REMIND_TAG);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->getResourceName(), "remind.png");
    EXPECT_EQ(marker->getLocalZOrder(), 20);
    EXPECT_EQ(marker->getPosition(), (Vec2{40, 30})) << "the centre of the 80 x 60 sprite";
    wait(1.0);
    EXPECT_NEAR(marker->getScale(), 0.6f, 0.01f);
    wait(1.0);
    EXPECT_NEAR(marker->getScale(), 1.0f, 0.01f);
    e->removeRemind(thing);
    EXPECT_EQ(thing->getChildByTag(StoryLayer::REMIND_TAG), nullptr);

    // A reminder on the guide goes when the guide is called.
    e->addRemind(e->getMentor());
    ASSERT_NE(e->getMentor()->getChildByTag(StoryLayer::REMIND_TAG), nullptr);
    tapAt({960, 520});
    EXPECT_EQ(e->getMentor()->getChildByTag(StoryLayer::REMIND_TAG), nullptr);
}

TEST_F(StoryLayerTest, AnEpisodeMayOpenFromAnotherState) {
    // The opening talk of some episodes is state 1: the guide's first leave moves it to 2.
    class FromOne : public OneThingEpisode {
    public:
        FromOne() : OneThingEpisode(1) { openingState = 1; }
    };
    stage::RefPtr<FromOne> layer(new FromOne());
    ASSERT_TRUE(layer->init());
    layer->setState(1);
    FromOne* e = showEpisode(layer);
    wait(1.05);
    tapNothing();
    wait(1.05);
    EXPECT_EQ(e->getState(), 2);
}
