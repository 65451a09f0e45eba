// The splash: its picture, and the hand-over to the opening scene after 2.0 s of running time.
#include "Classes/KLayer.h"

#include <gmock/gmock.h>

#include "Classes/GameApplication.h"
#include "Classes/Loading.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "tests/game/GameTestSupport.h"

using ::testing::ElementsAre;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class KLayerTest : public gametest::GameTest {
protected:
    KLayerTest() {
        host().setLifecycleCallbacks([this] { app.applicationDidEnterBackground(); },
                                     [this] { app.applicationWillEnterForeground(); });
    }

    KLayer* splashLayer() {
        stage::Scene* scene = host().director()->getRunningScene();
        if (!scene || scene->getChildrenCount() == 0) return nullptr;
        return dynamic_cast<KLayer*>(scene->getChildren()[0].get());
    }
    // The page-change lines logged since the last call.
    std::vector<std::string> pageChanges() { return newLinesWith("Page: "); }

    GameApplication app;
};

TEST_F(KLayerTest, ShowsTheSplashPictureAtTheScreenCentre) {
    gametest::writeBytes(resources() / "denglu.png", gametest::greyPng(8, 4));
    app.applicationDidFinishLaunching();
    KLayer* splash = splashLayer();
    ASSERT_NE(splash, nullptr);
    ASSERT_EQ(splash->getChildrenCount(), 1u);
    stage::Node* picture = splash->getChildren()[0].get();
    EXPECT_EQ(picture->getResourceName(), "denglu.png");
    EXPECT_EQ(picture->getPosition(), stage::Vec2(512, 288));
    EXPECT_EQ(picture->getLocalZOrder(), 1);
}

// With or without its picture (a missing one is logged by the engine), the splash hands over.
class KLayerHandOverTest : public KLayerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(KLayerHandOverTest, HandsOverToTheOpeningSceneAfterTwoSeconds) {
    const bool withPicture = GetParam();
    if (withPicture) gametest::writeBytes(resources() / "denglu.png", gametest::greyPng(8, 4));
    app.applicationDidFinishLaunching();
    ASSERT_NE(splashLayer(), nullptr);
    EXPECT_EQ(splashLayer()->getChildrenCount(), withPicture ? 1u : 0u);
    pageChanges();

    host().step(119);
    EXPECT_TRUE(pageChanges().empty());
    host().step(1);
    EXPECT_THAT(pageChanges(), ElementsAre("exitPage: 0", "enterPage: 2"));
    EXPECT_EQ(Game::getInstance()->currentScene, SCENE_KAICHANG);
    host().step(1);
    EXPECT_EQ(host().director()->getRunningScene(), Loading::getInstance());
}

INSTANTIATE_TEST_SUITE_P(Picture, KLayerHandOverTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Present") : std::string("Missing");
                         });

TEST_F(KLayerTest, TimeInTheBackgroundDoesNotCountTowardsTheSplash) {
    app.applicationDidFinishLaunching();
    host().step(60);
    host().enterBackground();
    host().step(600);  // the host runs no frame while the animation is stopped
    // A host that kept calling the frame loop anyway: the paused engine runs no timer.
    for (int i = 0; i < 300; ++i) host().director()->mainLoop(kFrame);
    EXPECT_TRUE(pageChanges().empty());

    host().enterForeground();
    host().step(59);
    EXPECT_TRUE(pageChanges().empty()) << "one more frame of running time is due";
    host().step(1);
    EXPECT_THAT(pageChanges(), ElementsAre("exitPage: 0", "enterPage: 2"));
}

}  // namespace
