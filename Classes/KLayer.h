// KLayer: the splash, the first thing on screen.
//
// Shows "denglu.png" at the screen centre and, 2.0 s of running time later, asks for the opening
// scene through Game::loadingScene(SCENE_KAICHANG). The wait is a one-shot timer on the layer, so it
// stops with the engine while the app is in the background. A missing picture is logged by the
// engine and the splash still hands over.
// Depends on: engine/scene (Layer, Sprite), Game.
#pragma once

#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"

class KLayer : public stage::Layer {
public:
    static constexpr float kSplashSeconds = 2.0f;

    static stage::RefPtr<KLayer> create();

    bool init() override;
    // The splash timer's target: asks for the opening scene.
    void goOn(float dt);

    std::string getDescription() const override { return "KLayer"; }
};
