// SceneType: the number of every scene of the game, and what each number builds.
//
// Scenes are asked for by number through Game::loadingScene. The table in SceneType.cpp says, for
// each value, its enumerator name, the class of the layer the loading scene builds for it and the
// scene XML file that lists its sprite sheets. Values without a scene of their own (7, 11, 34 and
// above) build an empty scene and name "xxx.xml", a file that is never packaged, so they load no
// sheets. The two values of each pair from 15 to 30 build the same scene; the game asks only for
// 16, 18, 20, 22, 24 (character pages) and 25, 27, 29 (train scenes).
// Not here: building the scenes (the loading scene's factory does that).
#pragma once

enum SceneType : int {
    SCENE_NONE = 0,
    SCENE_BOOT = 1,  // turned into SCENE_KAICHANG by the loading scene; never built
    SCENE_KAICHANG = 2,
    SCENE_MAIN = 3,
    SCENE_CHAMELEON1 = 4,
    SCENE_CHAMELEON2 = 5,
    SCENE_CHAMELEON3 = 6,
    // 7: none
    SCENE_DOCTOR1 = 8,
    SCENE_DOCTOR2 = 9,
    SCENE_DOCTOR3 = 10,
    // 11: none
    SCENE_MOUSE1 = 12,
    SCENE_MOUSE2 = 13,
    SCENE_MOUSE3 = 14,
    SCENE_PAGE1_A = 15,
    SCENE_PAGE1 = 16,
    SCENE_PAGE2_A = 17,
    SCENE_PAGE2 = 18,
    SCENE_PAGE3_A = 19,
    SCENE_PAGE3 = 20,
    SCENE_PAGE4_A = 21,
    SCENE_PAGE4 = 22,
    SCENE_PAGE5_A = 23,
    SCENE_PAGE5 = 24,
    SCENE_DONGWU = 25,
    SCENE_DONGWU_B = 26,
    SCENE_ZASHIBEI = 27,
    SCENE_ZASHIBEI_B = 28,
    SCENE_BACKHOME = 29,
    SCENE_BACKHOME_B = 30,
    SCENE_APPLE1 = 31,
    SCENE_APPLE2 = 32,
    SCENE_APPLE3 = 33,
};

// One row of the scene table.
struct SceneTypeInfo {
    const char* name;      // enumerator name, "" for a value without one
    const char* layer;     // class of the layer the scene shows, "" for an empty scene
    const char* sceneXML;  // resource list; "" for 0 and 1 (none at all), "xxx.xml" for no resources
};

// The sentinel scene XML name of the scenes that load no sprite sheets.
inline constexpr const char* kNoSceneXML = "xxx.xml";

// The row for any value, including 7, 11, negative values and values past 33 (empty scene, "xxx.xml").
const SceneTypeInfo& getSceneTypeInfo(int value);
