// The application callbacks: what launch sets up, and what going to the background and back does.
#include "Classes/GameApplication.h"

#include <gmock/gmock.h>

#include "Classes/KLayer.h"
#include "engine/assets/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Scene.h"
#include "tests/game/GameTestSupport.h"

using ::testing::ElementsAreArray;
using stage::AudioCall;
using stage::Director;

namespace {

// The application object is built after the base fixture has put up the host and reset the
// singletons, and is destroyed before they go, so each test launches from a new start.
class GameApplicationTest : public gametest::GameTest {
protected:
    GameApplication app;
};

TEST_F(GameApplicationTest, TheSurfaceAsksForEightBitColourDepth24AndStencil8) {
    // These attributes are static and outlive a test. Setting all six to 1 first shows that the
    // values read back come from initGLContextAttrs and not from an earlier setting.
    stage::Application::setGLContextAttrs({1, 1, 1, 1, 1, 1});
    app.initGLContextAttrs();
    stage::GLContextAttrs attrs = stage::Application::getGLContextAttrs();
    EXPECT_EQ(attrs.redBits, 8);
    EXPECT_EQ(attrs.greenBits, 8);
    EXPECT_EQ(attrs.blueBits, 8);
    EXPECT_EQ(attrs.alphaBits, 8);
    EXPECT_EQ(attrs.depthBits, 24);
    EXPECT_EQ(attrs.stencilBits, 8);
}

TEST_F(GameApplicationTest, LaunchConfiguresTheEngineShowsTheSplashAndLoadsTheProgress) {
    writeResource("data.xml", R"(<p><s music="0" teach="1" teachStep="2"><l>
        <e light="0" pass="0" lock="1" in="0"/><e light="0" pass="0" lock="1" in="0"/>
        <e light="0" pass="0" lock="1" in="0"/><e light="0" pass="0" lock="1" in="0"/>
        <e light="0" pass="0" lock="0" in="1"/></l></s></p>)");
    Director* director = host().director();
    stage::GLView* hostView = director->getOpenGLView();
    // Stats on and half a second per frame are both unlike what launch must leave, so the checks
    // for stats off and 1/60 s cannot pass by themselves.
    director->setDisplayStats(true);
    director->setAnimationInterval(0.5);

    EXPECT_TRUE(app.applicationDidFinishLaunching());

    EXPECT_EQ(director->getOpenGLView(), hostView) << "a surface the host already gave is kept";
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60.0);
    EXPECT_THAT(stage::FileUtils::getInstance().getSearchPaths(),
                ElementsAreArray({"sound", "scene", "scene/shizi", "scene/dongwu", "scene/dongzuo", "scene/shuzi",
                                  "scene/doctor", "scene/qiguan", "scene/yanse", "scene/train", "sound/cha",
                                  "sound/doc", "sound/app", "sound/mou", "sound/zi", "sound/jiang", "sound/effect",
                                  "sound/other"}));
    EXPECT_EQ(hostView->getDesignResolutionSize(), stage::Size(1024, 576));
    EXPECT_EQ(director->getWinSize(), stage::Size(1024, 576));

    stage::Scene* splash = director->getRunningScene();
    ASSERT_NE(splash, nullptr);
    ASSERT_EQ(splash->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<KLayer*>(splash->getChildren()[0].get()), nullptr);

    // The progress is in memory before any frame has run.
    EXPECT_EQ(director->getTotalFrames(), 0u);
    // The built-in first-run progress has music on, step 0 and every in flag off. The opposite
    // values here, from music="0", teachStep="2" and the fifth element's in="1", show that launch
    // read data.xml.
    EXPECT_FALSE(Game::getInstance()->music);
    EXPECT_EQ(Game::getInstance()->teachStep, 2);
    EXPECT_TRUE(Game::getInstance()->in[4]);
}

TEST_F(GameApplicationTest, ASurfaceIsMadeWhenTheHostGaveNone) {
    // Taking away the view the host supplied sends launch down its other path, where it has to
    // make a surface and give it the same design size.
    host().director()->setOpenGLView(nullptr);
    app.applicationDidFinishLaunching();
    stage::GLView* view = host().director()->getOpenGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getViewName(), "My Game");
    EXPECT_EQ(view->getDesignResolutionSize(), stage::Size(1024, 576));
}

TEST_F(GameApplicationTest, TheBackgroundStopsEffectsAndPausesMusicAndTheForegroundResumesOnlyTheMusic) {
    app.applicationDidFinishLaunching();
    Director* director = host().director();
    audio().playBackgroundMusic("youxi.wav", true);
    unsigned voice = audio().playEffect("mou/kai1.mp3");
    // The music and the voice must be running before the switch, but their start calls are dropped
    // from the record so that the list compared below begins with the background callback.
    audio().clear();

    app.applicationDidEnterBackground();
    EXPECT_FALSE(director->isAnimating());
    EXPECT_TRUE(director->isPaused());
    EXPECT_FALSE(audio().isEffectPlaying(voice));
    EXPECT_TRUE(audio().isMusicPaused());
    std::vector<AudioCall::Kind> kinds;
    for (const AudioCall& call : audio().calls()) kinds.push_back(call.kind);
    // The comparison covers order and number: effects are stopped first, then the music is paused,
    // and no other audio call is made.
    EXPECT_EQ(kinds, (std::vector<AudioCall::Kind>{AudioCall::Kind::StopAllEffects, AudioCall::Kind::PauseMusic}));

    audio().clear();
    app.applicationWillEnterForeground();
    EXPECT_TRUE(director->isAnimating());
    EXPECT_FALSE(director->isPaused());
    EXPECT_TRUE(audio().isMusicPlaying());
    EXPECT_TRUE(audio().liveEffectIds().empty()) << "the stopped voice is not restarted";
    // A single call means that resuming neither starts the music again from its beginning nor
    // touches the effects.
    ASSERT_EQ(audio().calls().size(), 1u);
    EXPECT_EQ(audio().calls()[0].kind, AudioCall::Kind::ResumeMusic);
}

}  // namespace
