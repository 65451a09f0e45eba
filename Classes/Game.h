// Game: the process-wide facade every scene talks to, and the child's saved progress.
//
// It holds the progress (music switch, tutorial state and, per story, its lock, pass and light flags,
// per character page whether it was opened), keeps it in the 28-byte file "savedata" in the writable
// directory, and takes the first-run values from the packaged data.xml. It is the one door for scene
// changes (loadingScene, which hands over to the loading scene) and a thin front for the sound,
// animation and text registries.
//
// Progress: callers change the public fields, then call saveData() when the change is to be kept.
// The savedata file is replaced atomically, so a crash during a save leaves the previous progress.
// When there is no savedata yet, data.xml gives the progress; a missing or incomplete data.xml is
// logged and the built-in first-run values (the same ones the packaged data.xml holds) are used.
//
// The savedata record (no header, no version, no checksum):
//   offset  0  5 bytes  lock of stories 0..4        offset 20  1 byte   music
//   offset  5  5 bytes  pass of stories 0..4        offset 21  1 byte   teach
//   offset 10  5 bytes  light of stories 0..4       offset 22  2 bytes  zero
//   offset 15  5 bytes  in of pages 0..4            offset 24  4 bytes  teachStep, little-endian
// Flags are written as 0 or 1; any byte other than 0 reads as true. teachStep is saved as 0 or 2; a
// value read below 2 becomes 0 and one above becomes 2. A longer file is read from its last 28 bytes;
// a shorter one fills the record from the start and leaves the rest zero.
// Only a missing savedata is a first run. One that is there but cannot be read (no permission, a
// directory, a FIFO, a link, an I/O error) is logged, the game plays from the first-run progress, and
// the first save renames it to "savedata.unreadable" before writing, so real progress is never
// overwritten. Only the last 28 bytes are read, and at launch the temporary files of saves that an
// earlier run did not finish are removed.
//
// Story index of the per-story arrays: 0 Chameleon, 1 train, 2 Doctor, 3 Apple, 4 Mouse.
// Main thread only. Depends on: the registries, DataCollection, KLayer, Loading, engine/scene,
// engine/audio, engine/assets (FileUtils), TinyXML.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Classes/KdAnimation.h"
#include "Classes/KdSound.h"
#include "Classes/KdText.h"
#include "Classes/SceneType.h"
#include "engine/assets/Animation.h"
#include "engine/base/Ref.h"

namespace stage {
class Node;
}

class Game {
public:
    static constexpr int kStoryCount = 5;
    static constexpr int kPageCount = 5;
    static constexpr int kMaxSceneResources = 10;
    static constexpr size_t kSaveDataSize = 28;
    using SaveDataRecord = std::array<uint8_t, kSaveDataSize>;

    // The singleton, created on first use with every field zero or empty; nothing is loaded then.
    static Game* getInstance();
    // Tests only: drops the singleton; the next getInstance() starts from zero again.
    static void destroyInstance();

    // Runs the splash scene as the engine's first scene.
    void start();

    // --- progress -------------------------------------------------------------------------------
    // Reads savedata, or data.xml when there is none yet (first run) or it cannot be read. Only the
    // leftovers of interrupted saves are removed; nothing is written.
    void loadSaveData();
    // Reads data.xml into the progress fields (or the built-in first-run values, see above).
    void loadSaveDataXML();
    // Writes the progress to savedata (moving an unreadable one aside first); on failure the
    // progress stays in memory only.
    void saveData();
    // writable directory + "savedata".
    static std::string getSaveDataPath();

    // The record of the progress fields as saveData() writes it.
    SaveDataRecord getSaveDataRecord() const;
    // Sets the progress fields from the bytes of a savedata file (the rules above).
    void setSaveDataRecord(const uint8_t* data, size_t size);
    // Sets the progress fields from the text of a data.xml; false (fields untouched) when the text
    // lacks one of the required elements or attributes.
    bool setProgressFromXML(const std::string& text);
    // The first-run progress: music on, tutorial on at step 0, nothing passed, lit or opened, and
    // every story's page locked until the story is finished.
    void setFirstRunProgress();

    // --- scenes and sounds ----------------------------------------------------------------------
    // Reports the page change (exit of the current scene, entry of `type`), records the scene and
    // starts the loading scene. Every scene change of the game goes through here.
    void loadingScene(SceneType type);
    // Music on: plays `file` as looping background music. Off: stops the music (its data is kept).
    void playBgSound(const char* file);

    // Registry shortcuts.
    KdSoundData playSound(KdSoundName value);
    KdSoundData playSound(const char* name);
    stage::RefPtr<stage::Animation> getAnimation(KdAnimationType value);
    stage::RefPtr<stage::Animation> getAnimation(const char* name);
    std::string getText(TextName value);
    // The episode selector in its episode form (SelectManager::showButton with the same arguments).
    void addSelectButton(stage::Node* parent, SceneType first, SceneType second, SceneType third, int current);

    // --- fields, in this order ------------------------------------------------------------------
    int32_t boyTalkCount = 0;  // lines the boy of the main scene has spoken since start
    int32_t newPropFlag = 0;   // 1: a prop was just earned; the main scene's boy speaks of it and clears it
    std::array<bool, kStoryCount> lock{};   // the story's character page is locked
    std::array<bool, kStoryCount> pass{};   // the story has been finished once
    std::array<bool, kStoryCount> light{};  // the story's prop was just earned: light it up once
    std::array<bool, kPageCount> in{};      // the character page has been opened once
    bool music = false;                     // background music on
    bool teach = false;                     // the first-run tutorial is active
    int32_t teachStep = 0;                  // the next tutorial hint
    SceneType currentScene = SCENE_NONE;    // the scene last asked for through loadingScene
    int32_t resourceCount = 0;              // valid entries of resourceNames
    // Base names of the sprite sheets of the scene being loaded (written and read by the loading scene).
    std::array<std::string, kMaxSceneResources> resourceNames;

private:
    Game() = default;

    // The savedata at launch could not be read: the next save moves it aside first.
    bool keepUnreadableSaveData_ = false;

    static std::unique_ptr<Game> instance_;
};
