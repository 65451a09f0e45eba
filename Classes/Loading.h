// Loading: the scene every scene change passes through.
//
// This version holds the hand-over only: getInstance() makes the one Loading scene (kept for the
// whole run), stops the background music (keeping its data) and every effect; loadingScene() makes
// it the running scene. It does not yet clear the caches, read scene XML files, load sprite sheets
// or build the target scene, so a scene change ends on this empty scene.
// Depends on: engine/scene, engine/audio, Game.
#pragma once

#include "Classes/SceneType.h"
#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"

class Loading : public stage::Scene {
public:
    static Loading* getInstance();

    // SCENE_BOOT runs this scene as the engine's first scene and turns the request into one for
    // SCENE_KAICHANG; any other value replaces the running scene with this one.
    void loadingScene(SceneType type);

    std::string getDescription() const override { return "Loading"; }
};
