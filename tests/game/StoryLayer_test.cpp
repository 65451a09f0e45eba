// StoryLayer: the conventions every story episode shares, shown on a small episode of one object.
//
// The guide's cycle and its timings, a tap cutting the talk, the guide rectangle calling the guide
// back, the lock's and the lookups' failed-check lines (and the quiet lock without them), the praise
// number following `progress`, the error voices (the program-wide counter outliving an episode, or the
// episode's own), the back and menu keys, claiming a touch and what reaches the episode after, a guide
// leave that leaves touch to the episode, the guide's second voice, named sprites whose name goes with
// the node, the settings of the Chameleon and Doctor episodes (the guide from its frame, the
// background's z-order, the selector on the scene, the third episode's ending), and the end: the go
// button of episodes 1 and 2, the prop reward of a third episode the first time (with the selector
// hidden under it) and the go button later, with the progress flags each leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Classes/SelectButton.h"
#include "Classes/StoryLayer.h"
#include "engine/actions/Actions.h"
#include "engine/scene/LayerColor.h"
#include "tests/game/StoryTestSupport.h"

namespace {

using stage::Vec2;

// One object at (300, 300) that counts its taps; two taps on it finish the episode (state 2) after
// the guide's next talk, whose second voice is the closing one. A second object, a card at (600, 300),
// claims the touches that start on it and records what reaches the episode after them.
class OneThingEpisode : public StoryLayer {
public:
    explicit OneThingEpisode(int number, const Settings& settings = Settings{})
        : StoryLayer({3, {SCENE_APPLE1, SCENE_APPLE2, SCENE_APPLE3}, number}, settings) {}
    static stage::RefPtr<OneThingEpisode> create(int number, const Settings& settings = Settings{}) {
        stage::RefPtr<OneThingEpisode> layer(new OneThingEpisode(number, settings));
        return layer->init() ? layer : nullptr;
    }
    bool init() override {
        if (!stage::Layer::init()) return false;
        listenForKeys();
        listenForTouches();
        addAnimationFiles({"mentor/mentor_animation.xml"});
        initlizeMentor();
        stage::RefPtr<stage::Sprite> thing = createSprite("thing.png");
        thing->setPosition(300.0f, 300.0f);
        addChild(thing, 1);
        addSprite(thing.get(), "thing");
        stage::RefPtr<stage::Sprite> card = createSprite("thing.png");
        card->setPosition(600.0f, 300.0f);
        addChild(card, 1);
        addSprite(card.get(), "card");
        setState(0);
        lockedTouch();
        tapMentor(0.0f);
        return true;
    }
    int taps = 0;
    int claimAsked = 0;  // claimTouch calls
    std::vector<std::string> phases;  // moved, ended, cancelled, as they reach the episode
    bool goalMet = false;
    std::function<bool()> opensTouchOnLeave = [] { return true; };
    std::function<void()> speak;  // replaces the instruction when set
    using StoryLayer::addSelectButton;
    using StoryLayer::errorCount;
    using StoryLayer::playSecondVoice;
    using StoryLayer::progress;
    using StoryLayer::scheduleSecondVoice;

    void touchMoved(stage::Touch*, stage::Event*) override { phases.push_back("moved"); }
    void touchEnded(stage::Touch*, stage::Event*) override { phases.push_back("ended"); }
    void touchCancelled(stage::Touch*, stage::Event*) override { phases.push_back("cancelled"); }

protected:
    void mentorSpeak() override {
        if (speak) {
            speak();
            return;
        }
        speakInstruction(APPLE1_MENTOR1, APPLE1_MENTOR2, goalMet);
    }
    bool leaveOpensTouch() const override { return opensTouchOnLeave(); }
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
    TouchClaim claimTouch(stage::Touch* touch) override {
        ++claimAsked;
        const Vec2 point = convertToNodeSpace(touch->getLocation());
        if (isTapSprite(getSprite("card"), point)) return TouchClaim::CLAIMED;
        if (!isTapSprite(getSprite("thing"), point)) return TouchClaim::PASSED_ON;
        ++taps;
        ++progress;
        if (taps == 2) {
            goalMet = true;
            tapMentor(0.0f);
        }
        return TouchClaim::NOT_CLAIMED;
    }
};

class StoryLayerTest : public storytest::StoryTest {
protected:
    StoryLayerTest() {
        writeSounds({{"APPLE1_MENTOR1", 2.0f}, {"APPLE1_MENTOR2", 1.5f}});
        addStoryFrames();
    }
    void addStoryFrames() override {
        StoryTest::addStoryFrames();
        frame("thing.png", 80, 60);
    }
    OneThingEpisode* show(int number, const StoryLayer::Settings& settings = StoryLayer::Settings{}) {
        addStoryFrames();  // again: a scene change asked for by an earlier episode empties the caches
        return showEpisode(OneThingEpisode::create(number, settings));
    }
    // Past the opening: the talk cut by a tap and the guide's leave (1.0 s) over.
    OneThingEpisode* showAndOpen(int number, const StoryLayer::Settings& settings = StoryLayer::Settings{}) {
        OneThingEpisode* e = show(number, settings);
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
    stage::RefPtr<stage::Sprite> second = e->createSprite("thing.png");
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
        FromOne() : OneThingEpisode(1, {.openingState = 1}) {}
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

TEST_F(StoryLayerTest, OnlyAClaimedTouchReachesTheEpisodeAfterItsStart) {
    struct Case {
        const char* name;
        StoryLayer::Settings settings;
        Vec2 at;
        bool claimed;
        bool callsTheGuide;
    } const cases[] = {
        {"on the card: claimed", {}, {600, 300}, true, false},
        {"on the thing: handled, not claimed", {}, {300, 300}, false, false},
        {"on nothing: passed on, not claimed", {}, {600, 100}, false, false},
        {"on nothing, with empty touches claimed", {.claimsEmptyTouch = true}, {600, 100}, true, false},
        {"on the guide, with empty touches claimed", {.claimsEmptyTouch = true}, {960, 520}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneThingEpisode* e = showAndOpen(1, c.settings);
        e->taps = -10;  // the thing's taps here do not finish the episode
        host().touchDown(c.at.x, c.at.y);
        host().step(1);
        host().touchMove(c.at.x + 10, c.at.y);
        host().step(1);
        host().touchUp(c.at.x + 10, c.at.y);
        host().step(1);
        host().touchDown(c.at.x, c.at.y);
        host().step(1);
        host().touchCancel(c.at.x, c.at.y);
        host().step(1);
        EXPECT_EQ(e->phases, c.claimed ? (std::vector<std::string>{"moved", "ended", "cancelled"}) : std::vector<std::string>{});
        EXPECT_EQ(e->claimAsked, c.callsTheGuide ? 1 : 2) << "a touch that calls the guide locks the next one out";
        EXPECT_EQ(count(effectsPlayed(), "s9.wav"), c.callsTheGuide ? 1 : 0);
    }
}

TEST_F(StoryLayerTest, TheGuardKeepsTouchesFromTheEpisodeWhileTheGuideTalksLockedOrFinished) {
    OneThingEpisode* e = show(1, {.claimsEmptyTouch = true});
    wait(1.05);
    host().touchDown(600, 300);  // on the card, while the guide talks: cuts the talk and no more
    host().touchMove(610, 300);
    host().touchUp(610, 300);
    host().step(1);
    EXPECT_FALSE(e->isMentorShown());
    EXPECT_EQ(e->claimAsked, 0);
    EXPECT_TRUE(e->phases.empty());
    wait(1.05);
    ASSERT_TRUE(e->canTap());

    e->lockedTouch();
    tapAt({600, 300});
    EXPECT_EQ(e->claimAsked, 0) << "locked";
    e->unlockedTouch();
    finish(e);
    ASSERT_TRUE(e->canTap());
    const int asked = e->claimAsked;
    // Checked before the next frame, which replaces the episode with the loading scene.
    host().touchDown(600, 300);
    host().touchMove(610, 300);
    host().touchUp(610, 300);
    EXPECT_EQ(e->claimAsked, asked) << "the finished episode only leaves";
    EXPECT_TRUE(e->phases.empty());
    EXPECT_EQ(game()->currentScene, SCENE_APPLE2);
}

TEST_F(StoryLayerTest, TheQuietLockReportsNothingAlsoInTheRewardAndItsEnd) {
    struct Case {
        const char* name;
        bool quiet;
        std::vector<std::string> lines;
    } const cases[] = {
        {"the lock that reports",
         false,
         {"FUNCTION:lockedTouch LINE:88", "ERROR !_canTap", "FUNCTION:unlockedTouch LINE:97", "ERROR _canTap",
          "FUNCTION:lockedTouch LINE:88", "ERROR !_canTap", "FUNCTION:unlockedTouch LINE:97", "ERROR _canTap"}},
        {"the quiet lock", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game()->pass[3] = false;
        OneThingEpisode* e = showAndOpen(3, {.quietLock = c.quiet});
        newLinesWith("");
        e->lockedTouch();
        e->lockedTouch();
        e->unlockedTouch();
        e->unlockedTouch();
        // The reward locks touch that is locked already, and its end opens touch that is open.
        e->lockedTouch();
        e->showDaoJu();
        EXPECT_FALSE(e->canTap());
        e->unlockedTouch();
        wait(0.55);
        EXPECT_TRUE(e->canTap());
        std::vector<std::string> checks;
        for (const std::string& line : newLinesWith("")) {
            if (line.rfind("FUNCTION:", 0) == 0 || line.rfind("ERROR ", 0) == 0) checks.push_back(line);
        }
        EXPECT_EQ(checks, c.lines);
    }
}

TEST_F(StoryLayerTest, AGuideLeaveMayLeaveOpeningTouchToTheEpisode) {
    // The first leave opens nothing (the episode's boy speaks first); later leaves open touch.
    stage::RefPtr<OneThingEpisode> layer(new OneThingEpisode(1));
    int leaves = 0;
    layer->opensTouchOnLeave = [&leaves] { return leaves++ > 0; };
    ASSERT_TRUE(layer->init());
    OneThingEpisode* e = showEpisode(layer);
    wait(1.05);
    tapNothing();
    wait(1.05);
    EXPECT_FALSE(e->canTap()) << "the episode opens touch itself";
    EXPECT_EQ(e->getState(), 1) << "the opening talk is over all the same";
    EXPECT_EQ(e->getMentor()->getResourceName(), "mentor.png");
    tapAt({300, 300});
    EXPECT_EQ(e->taps, 0);
    e->unlockedTouch();
    tapAt({960, 520});  // the guide again; this leave opens touch
    wait(1.05);
    tapNothing();
    wait(1.05);
    EXPECT_TRUE(e->canTap());
    EXPECT_TRUE(newLinesWith("FUNCTION:").empty());
}

TEST_F(StoryLayerTest, TheSecondVoiceComesOnlyWhileTheGuideStillTalks) {
    // The instruction, then "second.wav" 2.0 s later, then the leave 1.0 s after that.
    OneThingEpisode* e = show(1);
    e->speak = [e] {
        Game::getInstance()->playSound(APPLE1_MENTOR1);
        e->scheduleSecondVoice(2.0f, [e] { e->playSecondVoice("second.wav", 1.0f); });
    };
    tapAt({960, 520});  // nothing yet: the opening talk is the fixture's own
    wait(1.05);
    tapNothing();
    wait(1.05);
    effectsPlayed();

    struct Case {
        const char* name;
        double cutAfter;  // seconds after the guide is down; 0: heard out
        bool second;
        double shownFor;
    } const cases[] = {{"heard out", 0.0, true, 3.0}, {"cut before the second voice", 1.5, false, 1.5},
                       {"cut after it", 2.5, true, 2.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tapAt({960, 520});
        wait(1.0);
        ASSERT_TRUE(e->isMentorShown());
        effectsPlayed();
        int frames = 0;
        bool heard = false;
        while (e->isMentorShown() && frames < 60 * 6) {
            if (c.cutAfter > 0 && frames == static_cast<int>(c.cutAfter * 60)) tapNothing();
            host().step(1);
            ++frames;
            heard = heard || count(effectsPlayed(), "second.wav") > 0;
        }
        EXPECT_NEAR(frames / 60.0, c.shownFor, 0.05);
        EXPECT_EQ(heard, c.second);
        // Whatever was still pending from this talk comes to nothing.
        wait(1.0);
        effectsPlayed();
        wait(3.0);
        EXPECT_EQ(count(effectsPlayed(), "second.wav"), 0);
        EXPECT_FALSE(e->isMentorShown());
    }

    // A talk cut and the guide called again at once: the first talk's timers are cancelled, so the
    // second talk runs its whole length (its second voice 2.0 s in, its leave 1.0 s after that).
    tapAt({960, 520});
    wait(1.0 + 1.5);
    tapNothing();  // cut at 1.5 s: the first talk's second voice was due 0.5 s later
    wait(1.05);
    tapAt({960, 520});
    wait(1.0);
    effectsPlayed();
    wait(1.9);
    EXPECT_EQ(count(effectsPlayed(), "second.wav"), 0);
    wait(0.15);
    EXPECT_EQ(count(effectsPlayed(), "second.wav"), 1);
    wait(0.8);
    EXPECT_TRUE(e->isMentorShown());
    wait(0.2);
    EXPECT_FALSE(e->isMentorShown());
}

TEST_F(StoryLayerTest, TheErrorVoiceFollowsItsEpisodesNameAndCounter) {
    // The episode's own counter starts at 0 in each episode and leaves the program-wide one alone.
    const StoryLayer::Settings own{.errorVoice = "c1_error%d", .ownErrorCount = true};
    OneThingEpisode* first = showAndOpen(1, own);
    for (int i = 0; i < 6; ++i) first->playError();
    EXPECT_EQ(voicesPlayed(), (std::vector<std::string>{"c1_error1", "c1_error2", "c1_error3", "c1_error4",
                                                        "c1_error5", "c1_error1"}));
    EXPECT_EQ(first->getOwnErrorCount(), 6);
    EXPECT_EQ(StoryLayer::getErrorCount(), 0);

    OneThingEpisode* second = showAndOpen(2, own);
    second->playError();
    EXPECT_EQ(voicesPlayed(), std::vector<std::string>{"c1_error1"});

    // The common case: "a_error%d" on the program-wide counter.
    OneThingEpisode* third = showAndOpen(2);
    third->playError();
    EXPECT_EQ(voicesPlayed(), std::vector<std::string>{"a_error1"});
    EXPECT_EQ(third->getOwnErrorCount(), 0);
    EXPECT_EQ(StoryLayer::getErrorCount(), 1);
}

TEST_F(StoryLayerTest, NamedSpritesGoWithTheirNodes) {
    OneThingEpisode* e = showAndOpen(1);
    newLinesWith("");

    // Removed behind the layer's back: the name is forgotten, never a dead pointer.
    stage::Sprite* thing = e->getSprite("thing");
    ASSERT_NE(thing, nullptr);
    thing->removeFromParent();
    EXPECT_EQ(e->getSprite("thing"), nullptr);
    EXPECT_EQ(newLinesWith(""), (std::vector<std::string>{"FUNCTION:getSprite LINE:122", "ERROR 1"}));
    EXPECT_EQ(e->getNamedSprites().count("thing"), 0u);

    // Replaced: the new node takes the free name.
    stage::RefPtr<stage::Sprite> replacement = e->createSprite("thing.png");
    e->addChild(replacement, 1);
    e->addSprite(replacement.get(), "thing");
    EXPECT_EQ(e->getSprite("thing"), replacement.get());

    // A node removed by its own action (the way a falling apple goes) loses its name too, and the
    // name is free for the apple that replaces it.
    stage::RefPtr<stage::Sprite> apple = e->createSprite("thing.png");
    e->addChild(apple, 1);
    e->addSprite(apple.get(), "apple");
    apple->runAction(stage::Sequence::create(stage::DelayTime::create(0.1f), stage::RemoveSelf::create()));
    apple = nullptr;
    wait(0.2);
    EXPECT_EQ(e->getNamedSprites().count("apple"), 0u);
    stage::RefPtr<stage::Sprite> next = e->createSprite("thing.png");
    e->addChild(next, 1);
    e->addSprite(next.get(), "apple");
    EXPECT_EQ(e->getSprite("apple"), next.get());

    // Moved to another parent inside the layer (a cup taken off the belt): the name goes with it.
    stage::RefPtr<stage::Node> belt = stage::Node::create();
    e->addChild(belt, 1);
    stage::RefPtr<stage::Sprite> cup = e->createSprite("thing.png");
    belt->addChild(cup);
    e->addSprite(cup.get(), "cup");
    cup->removeFromParentAndCleanup(false);
    e->addChild(cup, 2);
    EXPECT_EQ(e->getSprite("cup"), cup.get());
    // Moved out of the layer: forgotten.
    cup->removeFromParentAndCleanup(false);
    e->getParent()->addChild(cup, 2);
    EXPECT_EQ(e->getSprite("cup"), nullptr);

    // A name held by a sprite still in the layer stays with it.
    stage::RefPtr<stage::Sprite> intruder = e->createSprite("thing.png");
    e->addChild(intruder, 1);
    e->addSprite(intruder.get(), "apple");
    EXPECT_EQ(e->getSprite("apple"), next.get());
}

TEST_F(StoryLayerTest, TheGuideFromItsFrameAndTheBackgroundsZOrderAreSettings) {
    picture("story_bg.png", 16, 9);
    struct Case {
        const char* name;
        StoryLayer::Settings settings;
        const char* guide;
        Vec2 guideAt;
        int backgroundZ;
    } const cases[] = {{"the common case", {}, "mentor/mentor.png", {950, 530}, 0},
                       {"from the frame, background at 1", {.mentorFromFrame = true, .backgroundZ = 1}, "mentor.png", {940, 530}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        class WithBackground : public OneThingEpisode {
        public:
            using OneThingEpisode::OneThingEpisode;
            bool init() override {
                if (!OneThingEpisode::init()) return false;
                addBackground("story_bg.png");
                return true;
            }
        };
        stage::RefPtr<WithBackground> e(new WithBackground(1, c.settings));
        ASSERT_TRUE(e->init());
        EXPECT_EQ(e->getMentor()->getResourceName(), c.guide);
        EXPECT_EQ(e->getMentor()->getPosition(), c.guideAt);
        EXPECT_EQ(e->getMentor()->getLocalZOrder(), 10);
        std::vector<stage::Node*> background = showing("story_bg.png");
        showEpisode(e);
        background = showing("story_bg.png");
        ASSERT_EQ(background.size(), 1u);
        EXPECT_EQ(background[0]->getLocalZOrder(), c.backgroundZ);
        EXPECT_EQ(background[0]->getPosition(), (Vec2{512, 288}));
    }
}

TEST_F(StoryLayerTest, TheSelectorGoesOnTheLayerOrItsSceneAndHidesUnderTheReward) {
    struct Case {
        const char* name;
        StoryLayer::Settings settings;
        bool onScene;
    } const cases[] = {{"on the layer", {}, false}, {"on the scene", {.selectorOnParent = true}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game()->pass[3] = false;
        OneThingEpisode* e = showAndOpen(3, c.settings);
        e->addSelectButton();
        SelectButton* onLayer = firstLayer<SelectButton>(e);
        SelectButton* onScene = firstLayer<SelectButton>(e->getParent());
        EXPECT_EQ(onLayer != nullptr, !c.onScene);
        EXPECT_EQ(onScene != nullptr, c.onScene);
        SelectButton* selector = c.onScene ? onScene : onLayer;
        ASSERT_NE(selector, nullptr);
        EXPECT_TRUE(selector->isVisible());
        EXPECT_EQ(SelectManager::getInstance()->current, 3);
        finish(e);
        ASSERT_NE(e->getRewardLayer(), nullptr);
        EXPECT_FALSE(selector->isVisible()) << "nothing stays bright above the dark layer";
        wait(0.55);
        tapAt({50, 50});
        EXPECT_EQ(game()->currentScene, SCENE_MAIN);
    }
}

TEST_F(StoryLayerTest, AThirdEndingMayClearTouchAndOpenItWithTheGoButton) {
    // Chameleon 3 and Doctor 3: didGameOver clears touch; the go button opens it, the reward leaves it
    // to its end, and the room saves the flags.
    const StoryLayer::Settings chameleon{.reward = {.leavesTouchAlone = true, .leavesSavingToRoom = true},
                                         .endingClearsTouch = true};
    game()->pass[3] = false;
    OneThingEpisode* e = showAndOpen(3, chameleon);
    newLinesWith("");
    e->didGameOver(0.0f);
    EXPECT_FALSE(e->canTap()) << "cleared while the prop comes in";
    ASSERT_NE(e->getRewardLayer(), nullptr);
    EXPECT_TRUE(game()->pass[3]);
    EXPECT_FALSE(gametest::fs::exists(saveDataFile())) << "the room stores the flags";
    wait(0.55);
    EXPECT_TRUE(e->canTap());

    OneThingEpisode* again = showAndOpen(3, chameleon);
    again->lockedTouch();
    again->unlockedTouch();
    again->didGameOver(0.0f);
    EXPECT_NE(again->getGoButton(), nullptr);
    EXPECT_TRUE(again->canTap()) << "the go button opens touch";
    EXPECT_TRUE(newLinesWith("FUNCTION:").empty());

    // The common case leaves touch as it was when the go button comes.
    OneThingEpisode* common = showAndOpen(3);
    common->lockedTouch();
    common->didGameOver(0.0f);
    EXPECT_NE(common->getGoButton(), nullptr);
    EXPECT_FALSE(common->canTap());
}
