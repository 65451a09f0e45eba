// The scene table: which scene XML and which layer each SceneType value stands for.
#include "Classes/SceneType.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the table by plain number, which pins the enumeration's values as well as the rows:
// moving an enumerator or a row by one place makes a case fail.
TEST(SceneTypeTest, EachValueNamesItsSceneXmlAndLayer) {
    struct Case {
        int value;
        const char* name;
        const char* layer;
        const char* sceneXML;
    };
    // The values without a scene (the gaps 7, 11 and 34, and the out of range 1000 and -1) share
    // one fallback row with an empty name and layer and "xxx.xml". That file name alone does not
    // mark an unknown value, since 15 and 24 have it too; the empty name does.
    const Case cases[] = {
        {0, "SCENE_NONE", "", ""},
        {1, "SCENE_BOOT", "", ""},
        {2, "SCENE_KAICHANG", "KaiChang", "main/main_scene.xml"},
        {3, "SCENE_MAIN", "MainScene", "main/main_scene.xml"},
        {4, "SCENE_CHAMELEON1", "Chameleon1", "chameleon/1/chameleon1_scene.xml"},
        {6, "SCENE_CHAMELEON3", "Chameleon3", "chameleon/3/chameleon3_scene.xml"},
        {7, "", "", "xxx.xml"},
        {8, "SCENE_DOCTOR1", "Doctor1", "doctor_scene.xml"},
        {10, "SCENE_DOCTOR3", "Doctor3", "doctor_scene.xml"},
        {11, "", "", "xxx.xml"},
        {12, "SCENE_MOUSE1", "Mouse1", "mouse/mouse_scene.xml"},
        {14, "SCENE_MOUSE3", "Mouse3", "mouse/mouse_scene.xml"},
        {15, "SCENE_PAGE1_A", "HelloWorld", "xxx.xml"},
        {24, "SCENE_PAGE5", "HelloWorld", "xxx.xml"},
        {25, "SCENE_DONGWU", "Cdongwu", "train_scene.xml"},
        {26, "SCENE_DONGWU_B", "Cdongwu", "train_scene.xml"},
        {28, "SCENE_ZASHIBEI_B", "Czashibei", "train_scene.xml"},
        {29, "SCENE_BACKHOME", "Cbackhome", "train_scene.xml"},
        {31, "SCENE_APPLE1", "Apple1", "apple/apple_scene.xml"},
        {33, "SCENE_APPLE3", "Apple3", "apple/apple_scene.xml"},
        {34, "", "", "xxx.xml"},
        {1000, "", "", "xxx.xml"},
        {-1, "", "", "xxx.xml"},
    };
    for (const Case& c : cases) {
        // The lookup takes an int and gives back a reference for any value, so the cases past both
        // ends must reach the fallback row and not read outside the table.
        const SceneTypeInfo& info = getSceneTypeInfo(c.value);
        EXPECT_STREQ(info.name, c.name) << c.value;
        EXPECT_STREQ(info.layer, c.layer) << c.value;
        EXPECT_STREQ(info.sceneXML, c.sceneXML) << c.value;
    }
}

// Goes by enumerator instead of number and covers mostly scenes the numbered cases pass over, such
// as the second episode of each story. A new scene needs its row at the same place as its
// enumerator.
TEST(SceneTypeTest, EveryEnumeratorHasTheRowOfItsOwnName) {
    // The names in the table follow the enumeration, so a row out of place shows here.
    const std::pair<SceneType, const char*> enumerators[] = {
        {SCENE_KAICHANG, "SCENE_KAICHANG"},     {SCENE_CHAMELEON2, "SCENE_CHAMELEON2"},
        {SCENE_DOCTOR2, "SCENE_DOCTOR2"},       {SCENE_MOUSE2, "SCENE_MOUSE2"},
        {SCENE_PAGE1, "SCENE_PAGE1"},           {SCENE_PAGE2_A, "SCENE_PAGE2_A"},
        {SCENE_PAGE3, "SCENE_PAGE3"},           {SCENE_PAGE4_A, "SCENE_PAGE4_A"},
        {SCENE_PAGE5_A, "SCENE_PAGE5_A"},       {SCENE_ZASHIBEI, "SCENE_ZASHIBEI"},
        {SCENE_BACKHOME_B, "SCENE_BACKHOME_B"}, {SCENE_APPLE2, "SCENE_APPLE2"},
    };
    for (const auto& [value, name] : enumerators) EXPECT_STREQ(getSceneTypeInfo(value).name, name) << value;
}

}  // namespace
