// The application callbacks: start-up, background, foreground.
#include "Classes/GameApplication.h"

#include "Classes/DataCollection.h"
#include "Classes/Game.h"
#include "engine/assets/FileUtils.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Director.h"
#include "engine/scene/GLView.h"

#ifndef ZG_ANALYTICS_APP_KEY
#define ZG_ANALYTICS_APP_KEY ""
#endif

namespace {
// The analytics application key and channel of the published app. The hooks send nothing, so the
// key is only handed on; its value is a build setting (ZG_ANALYTICS_APP_KEY).
constexpr const char* kAnalyticsAppKey = ZG_ANALYTICS_APP_KEY;
constexpr const char* kAnalyticsChannel = "quillobin";
constexpr const char* kViewName = "My Game";
}  // namespace

void GameApplication::initGLContextAttrs() {
    stage::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    setGLContextAttrs(attrs);
}

bool GameApplication::applicationDidFinishLaunching() {
    stage::Director* director = stage::Director::getInstance();
    // A restart of the native part keeps the surface the host already gave the engine.
    if (!director->getOpenGLView()) director->setOpenGLView(stage::GLView::create(kViewName));
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60.0);

    stage::FileUtils& files = stage::FileUtils::getInstance();
    for (const char* path : kSearchPaths) files.addSearchPath(path);

    director->getOpenGLView()->setDesignResolutionSize(kDesignWidth, kDesignHeight, stage::ResolutionPolicy::EXACT_FIT);

    DataCollection::init(kAnalyticsAppKey, kAnalyticsChannel);
    Game* game = Game::getInstance();
    game->start();
    // The progress is in memory before the first frame, so before the splash can hand over.
    game->loadSaveData();
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    stage::Director* director = stage::Director::getInstance();
    director->stopAnimation();
    DataCollection::enterBackground();
    stage::AudioEngine* audio = stage::AudioEngine::getInstance();
    audio->stopAllEffects();
    audio->pauseBackgroundMusic();
    director->pause();
}

void GameApplication::applicationWillEnterForeground() {
    stage::Director* director = stage::Director::getInstance();
    director->startAnimation();
    DataCollection::enterForeground();
    // Effects stopped on the way out stay stopped: a voice cut off mid-word is not resumed.
    stage::AudioEngine::getInstance()->resumeBackgroundMusic();
    director->resume();
}
