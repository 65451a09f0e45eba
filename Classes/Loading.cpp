// The loading scene's hand-over.
#include "Classes/Loading.h"

#include "Classes/Game.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Director.h"

Loading* Loading::getInstance() {
    // Created once and never destroyed: the scene is reused for every change.
    static Loading* instance = stage::createWithInit<Loading>().detach();
    stage::AudioEngine* audio = stage::AudioEngine::getInstance();
    audio->stopBackgroundMusic(false);
    audio->stopAllEffects();
    return instance;
}

void Loading::loadingScene(SceneType type) {
    stage::Director* director = stage::Director::getInstance();
    if (type == SCENE_BOOT) {
        director->runWithScene(this);
        Game::getInstance()->currentScene = SCENE_KAICHANG;
    } else {
        director->replaceScene(this);
    }
}
