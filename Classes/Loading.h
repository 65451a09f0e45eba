// Loading: the scene every scene change passes through, and the factory that builds the scenes.
//
// One Loading scene is made on the first getInstance() and reused for the whole run. A change asked
// for through Game::loadingScene makes it the running scene, and then, frame by frame:
//   1. the first frame empties the texture, animation and sprite-frame caches and swaps the effect
//      list (the previous scene's effects are unloaded);
//   2. 1.0 s after the request, the target's scene XML is read: the base names of its sprite sheets
//      (at most 10) go to Game::resourceNames;
//   3. one frame for the sound step (log "1", "2");
//   4. the sheets load one after another in the background, in list order, at most one starting per
//      frame (log "5", "6" on every frame while some are outstanding);
//   5. all loaded (log "3", "4"): 1.0 s later the music "youxi.wav" starts and the scene built by
//      getScene() replaces Loading.
// Meanwhile two frame animations (the waiting figure and its dots) run over the loading picture.
//
// Safe with broken data: a scene XML that promises more sheets than it lists, or more than 10, loads
// what is there (at most 10), with the failed-check pair for a missing "path"; a sheet whose picture
// cannot be loaded is logged and counted as done, its frames left out, so the change never waits for
// ever. A new request during a load abandons the old one: its pending steps and late picture loads are
// ignored.
//
// The engine drops a scene's per-frame update and actions when another scene replaces it, so each
// request starts them again where they are not running (never twice).
//
// Not here: the scenes themselves (each layer class builds itself; getScene only picks the class).
// Depends on: engine/scene, engine/actions, engine/assets (caches, FileUtils), engine/audio, Game,
// KdAnimation, GameXml (TinyXML).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "Classes/Game.h"
#include "Classes/SceneType.h"
#include "engine/assets/Animation.h"
#include "engine/assets/Texture2D.h"
#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"

namespace stage {
class Sprite;
}

class Loading : public stage::Scene {
public:
    // The two fixed pauses of every change, before the list is read and after the last sheet.
    static constexpr float kPauseSeconds = 1.0f;
    // The waiting animations: 12 pictures each, 0.1 s per picture, repeated for ever.
    static constexpr int kWaitingFrameCount = 12;
    static constexpr float kWaitingFrameSeconds = 0.1f;
    // Tags of the display children.
    static constexpr int kTagWaitingFigure = 171;
    static constexpr int kTagLoadingText = 172;
    static constexpr int kTagWaitingDots = 173;
    // The tag of the repeat-forever action on each animated child.
    static constexpr int kWaitingActionTag = 0x10AD;
    // The music every scene starts with.
    static constexpr const char* kSceneMusic = "youxi.wav";

    using ResourceNames = std::array<std::string, Game::kMaxSceneResources>;

    // The one Loading scene (made and initlize()d on the first call). Every call refresh()es it, stops
    // the background music (keeping its data) and stops every effect.
    static Loading* getInstance();
    // Tests only: drops the scene; the next getInstance() makes a fresh one.
    static void destroyInstance();

    // Builds the display children (the picture, the text, the two animated figures). Once.
    void initlize();
    // Resets the load state for a new request and starts the per-frame update and the two
    // animations where they are not running.
    void refresh();
    // SCENE_BOOT runs this scene as the engine's first scene and turns the request into one for
    // SCENE_KAICHANG; any other value replaces the running scene with this one. Either way the scene
    // XML is read 1.0 s later.
    void loadingScene(SceneType type);
    // Reads the scene XML of Game::currentScene into Game::resourceNames / resourceCount.
    void loadSceneData(float dt);
    // The scene XML file of a value: "" (with the failed-check pair) for SCENE_NONE and SCENE_BOOT,
    // "xxx.xml" (never packaged) for the values that load no sheets.
    static const char* getSceneXML(SceneType type);

    // The state machine, one branch per frame (see the file comment).
    void update(float dt) override;
    // Empties the caches and swaps the effect list for Game::currentScene.
    void clear();
    // Starts the background load of the picture of sheet `loadedCount`.
    void beginLoad();
    // The texture cache's completion: the picture of the sheet being loaded, or null when it failed.
    void endLoad(stage::Texture2D* texture);
    // Adds the sheet's sprite frames with that picture (none when it failed), then endAsync().
    void beginAsync(stage::Texture2D* texture);
    // Counts the sheet and frees the slot for the next one.
    void endAsync();
    // Ends the sound step (nothing is preloaded).
    void loadSound();
    // 1.0 s after the last sheet: starts the music and shows the scene of Game::currentScene.
    void replaceScene(float dt);
    // Runs the two waiting animations on their children (each only if it is not running already).
    void loadAnimation();

    // The scene factory: the scene shown for a value. Values whose scene is not part of the game yet
    // build an empty scene.
    static stage::RefPtr<stage::Scene> getScene(SceneType type);

    // Reads a scene XML text: the base names of its sprite sheets into `names` (the rest of `names`
    // emptied); returns how many were read, 0 to 10. Missing elements or "path" attributes get the
    // failed-check pair and are left out; nothing past the elements present or past 10 is read.
    static int readSceneResourceList(const std::string& text, ResourceNames& names);
    // The effect files of a scene (unloaded when the next change starts).
    static std::vector<std::string> getSoundListFor(SceneType type);

    // --- state, for the tools and the tests ------------------------------------------------------
    int getLoadedCount() const { return loadedCount; }
    int getResourceCount() const { return resourceCount; }
    const std::vector<std::string>& getSoundList() const { return soundList; }

    std::string getDescription() const override { return "Loading"; }

private:
    // Line labels of the failed checks ("FUNCTION:getSceneXML LINE:<n>"): a value without a scene XML
    // (SCENE_NONE, SCENE_BOOT) and a listed sheet without a "path".
    static constexpr int kNoneSceneXmlLine = 490;
    static constexpr int kBootSceneXmlLine = 495;
    static constexpr int kSheetWithoutPathLine = 475;

    // Makes a sprite of a picture at a position (centre), null when the picture is missing.
    stage::Sprite* addPicture(const char* file, float x, float y, int z, int tag);

    int loadedCount = 0;      // sheets of the current list fully loaded
    int resourceCount = 0;    // sheets in the current list
    float loadElapsed = 0.0f; // seconds since the last sheet load started
    std::vector<std::string> soundList;  // effects of the scene being shown
    bool soundPhase = true;    // the sound step of this load is still due
    bool loadBusy = false;     // a sheet is loading; no other may start
    bool dataLoaded = false;   // the list of this load has been read
    bool cachesCleared = false;  // the caches have been emptied for this load

    // Counts requests: a picture load started for an earlier request is ignored when it completes.
    unsigned loadGeneration_ = 0;
    // The animated children (owned by the scene graph) and their animations (kept for every load).
    stage::Sprite* waitingFigure_ = nullptr;
    stage::Sprite* waitingDots_ = nullptr;
    stage::RefPtr<stage::Animation> figureAnimation_;
    stage::RefPtr<stage::Animation> dotsAnimation_;
};
