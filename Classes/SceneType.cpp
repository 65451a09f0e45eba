// The scene table: enumerator names, the layer each scene shows and its scene XML file.
#include "Classes/SceneType.h"

namespace {

// Turns a scene number into the layer class and the sheet list that belong to it. The number
// itself is the index, so the rows must follow the enumerator values and the unnamed numbers 7 and
// 11 hold blank rows; without those two, SCENE_MOUSE1 (12) would land on the Mouse3 row. Numbers
// outside the table get a separate sentinel row instead of an index.
constexpr SceneTypeInfo kSceneTable[] = {
    {"SCENE_NONE", "", ""},
    {"SCENE_BOOT", "", ""},
    {"SCENE_KAICHANG", "KaiChang", "main/main_scene.xml"},
    {"SCENE_MAIN", "MainScene", "main/main_scene.xml"},
    {"SCENE_CHAMELEON1", "Chameleon1", "chameleon/1/chameleon1_scene.xml"},
    {"SCENE_CHAMELEON2", "Chameleon2", "chameleon/2/chameleon2_scene.xml"},
    {"SCENE_CHAMELEON3", "Chameleon3", "chameleon/3/chameleon3_scene.xml"},
    {"", "", kNoSceneXML},
    {"SCENE_DOCTOR1", "Doctor1", "doctor_scene.xml"},
    {"SCENE_DOCTOR2", "Doctor2", "doctor_scene.xml"},
    {"SCENE_DOCTOR3", "Doctor3", "doctor_scene.xml"},
    {"", "", kNoSceneXML},
    {"SCENE_MOUSE1", "Mouse1", "mouse/mouse_scene.xml"},
    {"SCENE_MOUSE2", "Mouse2", "mouse/mouse_scene.xml"},
    {"SCENE_MOUSE3", "Mouse3", "mouse/mouse_scene.xml"},
    {"SCENE_PAGE1_A", "HelloWorld", kNoSceneXML},
    {"SCENE_PAGE1", "HelloWorld", kNoSceneXML},
    {"SCENE_PAGE2_A", "HelloWorld", kNoSceneXML},
    {"SCENE_PAGE2", "HelloWorld", kNoSceneXML},
    {"SCENE_PAGE3_A", "HelloWorld", kNoSceneXML},
    {"SCENE_PAGE3", "HelloWorld", kNoSceneXML},
    {"SCENE_PAGE4_A", "HelloWorld", kNoSceneXML},
    {"SCENE_PAGE4", "HelloWorld", kNoSceneXML},
    {"SCENE_PAGE5_A", "HelloWorld", kNoSceneXML},
    {"SCENE_PAGE5", "HelloWorld", kNoSceneXML},
    {"SCENE_DONGWU", "Cdongwu", "train_scene.xml"},
    {"SCENE_DONGWU_B", "Cdongwu", "train_scene.xml"},
    {"SCENE_ZASHIBEI", "Czashibei", "train_scene.xml"},
    {"SCENE_ZASHIBEI_B", "Czashibei", "train_scene.xml"},
    {"SCENE_BACKHOME", "Cbackhome", "train_scene.xml"},
    {"SCENE_BACKHOME_B", "Cbackhome", "train_scene.xml"},
    {"SCENE_APPLE1", "Apple1", "apple/apple_scene.xml"},
    {"SCENE_APPLE2", "Apple2", "apple/apple_scene.xml"},
    {"SCENE_APPLE3", "Apple3", "apple/apple_scene.xml"},
};
constexpr int kSceneTableSize = static_cast<int>(sizeof(kSceneTable) / sizeof(kSceneTable[0]));
// Stops the build when a row is added or dropped without its enumerator: SCENE_APPLE3 is 33, so 34
// rows are needed. Only the count is checked; two swapped rows would still compile.
static_assert(kSceneTableSize == SCENE_APPLE3 + 1, "one row per value from 0 to the last scene");

constexpr SceneTypeInfo kNoScene = {"", "", kNoSceneXML};

}  // namespace

// Both bounds are tested before indexing, so -1 and 34 give kNoScene while 33 still gives Apple3.
// Both sources have static storage, so the returned reference stays valid.
const SceneTypeInfo& getSceneTypeInfo(int value) {
    if (value < 0 || value >= kSceneTableSize) return kNoScene;
    return kSceneTable[value];
}
