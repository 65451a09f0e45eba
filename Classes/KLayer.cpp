// The splash layer.
#include "Classes/KLayer.h"

#include "Classes/Game.h"
#include "engine/scene/Sprite.h"

// Shows one picture and starts a one-shot timer whose callback hands control to Game.
stage::RefPtr<KLayer> KLayer::create() { return stage::createWithInit<KLayer>(); }

bool KLayer::init() {
    if (!stage::Layer::init()) return false;
    if (stage::RefPtr<stage::Sprite> picture = stage::Sprite::create("denglu.png")) {
        // Half of the 1024 by 576 design resolution.
        picture->setPosition(512.0f, 288.0f);
        addChild(picture, 1);
    }
    // Outside the picture's branch, so the timer starts either way.
    scheduleOnce([this](float dt) { goOn(dt); }, kSplashSeconds, "KLayer::goOn");
    return true;
}

void KLayer::goOn(float /*dt*/) { Game::getInstance()->loadingScene(SCENE_KAICHANG); }
