// The Game facade: progress load and save, scene changes, registry shortcuts.
#include "Classes/Game.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Classes/DataCollection.h"
#include "Classes/GameXml.h"
#include "Classes/KLayer.h"
#include "Classes/Loading.h"
#include "Classes/SelectManager.h"
#include "engine/assets/FileUtils.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Strings.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {

constexpr const char* kSaveDataName = "savedata";
// Where a savedata that exists but cannot be read is kept, beside it, when the first save comes.
constexpr const char* kUnreadableSuffix = ".unreadable";
constexpr const char* kFirstRunFile = "data.xml";

// Offsets in the savedata record.
constexpr size_t kLockOffset = 0;
constexpr size_t kPassOffset = 5;
constexpr size_t kLightOffset = 10;
constexpr size_t kInOffset = 15;
constexpr size_t kMusicOffset = 20;
constexpr size_t kTeachOffset = 21;
constexpr size_t kTeachStepOffset = 24;

// The tutorial steps the game saves: 0 (the story table's step) and 2 (the character table's). A
// file with any other value (a corrupt or foreign file) would put the spot over nothing, or count its
// hint index past the end of int: below 2 reads as 0, above as 2.
constexpr int32_t kTeachStepStories = 0;
constexpr int32_t kTeachStepPages = 2;
int32_t usedTeachStep(int32_t step) { return step < kTeachStepPages ? kTeachStepStories : kTeachStepPages; }

}  // namespace

std::unique_ptr<Game> Game::instance_;

Game* Game::getInstance() {
    if (!instance_) instance_.reset(new Game());
    return instance_.get();
}

void Game::destroyInstance() { instance_.reset(); }

void Game::start() {
    stage::RefPtr<stage::Scene> scene = stage::Scene::create();
    if (stage::RefPtr<KLayer> splash = KLayer::create()) scene->addChild(splash);
    stage::Director::getInstance()->runWithScene(scene);
}

// ---- progress -------------------------------------------------------------------------------------

std::string Game::getSaveDataPath() { return stage::FileUtils::getInstance().getWritablePath() + kSaveDataName; }

Game::SaveDataRecord Game::getSaveDataRecord() const {
    SaveDataRecord record{};  // bytes 22 and 23 stay zero
    for (int i = 0; i < kStoryCount; ++i) {
        record[kLockOffset + i] = lock[i] ? 1 : 0;
        record[kPassOffset + i] = pass[i] ? 1 : 0;
        record[kLightOffset + i] = light[i] ? 1 : 0;
    }
    for (int i = 0; i < kPageCount; ++i) record[kInOffset + i] = in[i] ? 1 : 0;
    record[kMusicOffset] = music ? 1 : 0;
    record[kTeachOffset] = teach ? 1 : 0;
    const uint32_t step = static_cast<uint32_t>(teachStep);
    for (size_t b = 0; b < 4; ++b) record[kTeachStepOffset + b] = static_cast<uint8_t>(step >> (8 * b));
    return record;
}

void Game::setSaveDataRecord(const uint8_t* data, size_t size) {
    // The last 28 bytes of a longer file; all of a shorter one, the rest of the record zero.
    SaveDataRecord record{};
    if (size >= kSaveDataSize) {
        std::copy(data + (size - kSaveDataSize), data + size, record.begin());
    } else if (size > 0) {
        std::copy(data, data + size, record.begin());
    }
    for (int i = 0; i < kStoryCount; ++i) {
        lock[i] = record[kLockOffset + i] != 0;
        pass[i] = record[kPassOffset + i] != 0;
        light[i] = record[kLightOffset + i] != 0;
    }
    for (int i = 0; i < kPageCount; ++i) in[i] = record[kInOffset + i] != 0;
    music = record[kMusicOffset] != 0;
    teach = record[kTeachOffset] != 0;
    uint32_t step = 0;
    for (size_t b = 0; b < 4; ++b) step |= uint32_t{record[kTeachStepOffset + b]} << (8 * b);
    teachStep = usedTeachStep(static_cast<int32_t>(step));
}

void Game::loadSaveData() {
    const std::string path = getSaveDataPath();
    // Saves of an earlier run that was killed mid-write leave their temporary files behind.
    stage::FileUtils::removeStaleTemporaryFiles(path);
    // Only the last 28 bytes count, so that is all that is read, whatever the file's size.
    std::vector<uint8_t> bytes;
    std::string reason;
    switch (stage::FileUtils::readFileTail(path, kSaveDataSize, bytes, reason)) {
        case stage::FileUtils::TailRead::Read: setSaveDataRecord(bytes.data(), bytes.size()); return;
        case stage::FileUtils::TailRead::Missing:
            // First run: the file appears with the first saveData().
            loadSaveDataXML();
            return;
        case stage::FileUtils::TailRead::Failed: break;
    }
    // The file is there but cannot be read: it may hold the child's real progress (a permission or
    // a disk gone wrong), so it is not overwritten. The game plays on from the first-run progress
    // and the first save moves the file aside before it writes.
    stage::log("Game: cannot read %s (%s); playing from the first-run progress, the file is kept as %s%s", path.c_str(),
               reason.c_str(), kSaveDataName, kUnreadableSuffix);
    loadSaveDataXML();
    keepUnreadableSaveData_ = true;
}

void Game::saveData() {
    const std::string path = getSaveDataPath();
    stage::log("%s", path.c_str());
    if (keepUnreadableSaveData_) {
        const std::string aside = path + kUnreadableSuffix;
        if (std::rename(path.c_str(), aside.c_str()) != 0 && errno != ENOENT) {
            // Saving now would replace the unreadable file: the progress stays in memory this time.
            stage::log("Game: cannot move %s aside (%s); not saved", path.c_str(), std::strerror(errno));
            return;
        }
        keepUnreadableSaveData_ = false;
    }
    const SaveDataRecord record = getSaveDataRecord();
    // A failed write leaves the previous file whole (and is logged by FileUtils); the progress then
    // lives in memory only until a later save succeeds.
    stage::FileUtils::writeDataAtomically(path, record.data(), record.size());
}

bool Game::setProgressFromXML(const std::string& text) {
    TiXmlDocument document;
    const TiXmlElement* root = parseGameXml(text, document);
    const TiXmlElement* settings = root ? root->FirstChildElement() : nullptr;
    const TiXmlElement* storyList = settings ? settings->FirstChildElement() : nullptr;
    if (!storyList) return false;

    int musicValue = 0, teachValue = 0, stepValue = 0;
    if (!xmlIntAttribute(settings, "music", musicValue) || !xmlIntAttribute(settings, "teach", teachValue) ||
        !xmlIntAttribute(settings, "teachStep", stepValue)) {
        return false;
    }
    std::array<int, kStoryCount> lightValue{}, passValue{}, lockValue{}, inValue{};
    const TiXmlElement* story = storyList->FirstChildElement();
    for (int i = 0; i < kStoryCount; ++i, story = story->NextSiblingElement()) {
        if (!story || !xmlIntAttribute(story, "light", lightValue[i]) || !xmlIntAttribute(story, "pass", passValue[i]) ||
            !xmlIntAttribute(story, "lock", lockValue[i]) || !xmlIntAttribute(story, "in", inValue[i])) {
            return false;
        }
    }

    music = musicValue != 0;
    teach = teachValue != 0;
    teachStep = stepValue;
    for (int i = 0; i < kStoryCount; ++i) {
        light[i] = lightValue[i] != 0;
        pass[i] = passValue[i] != 0;
        lock[i] = lockValue[i] != 0;
        in[i] = inValue[i] != 0;
    }
    return true;
}

void Game::setFirstRunProgress() {
    music = true;
    teach = true;
    teachStep = 0;
    lock.fill(true);
    pass.fill(false);
    light.fill(false);
    in.fill(false);
}

void Game::loadSaveDataXML() {
    if (setProgressFromXML(stage::FileUtils::getInstance().getStringFromFile(kFirstRunFile))) return;
    stage::log("Game: %s is missing or lacks the settings or story entries; starting from the first-run progress",
               kFirstRunFile);
    setFirstRunProgress();
}

// ---- scenes and sounds ----------------------------------------------------------------------------

void Game::loadingScene(SceneType type) {
    DataCollection::exitPage(stage::formatString("%d", static_cast<int>(currentScene)));
    currentScene = type;
    DataCollection::enterPage(stage::formatString("%d", static_cast<int>(type)));
    Loading::getInstance()->loadingScene(type);
}

void Game::playBgSound(const char* file) {
    stage::AudioEngine* audio = stage::AudioEngine::getInstance();
    if (music) {
        audio->playBackgroundMusic(file ? file : "", true);
    } else {
        audio->stopBackgroundMusic(false);
    }
}

KdSoundData Game::playSound(KdSoundName value) { return KdSound::getInstance()->playeSound(value); }

KdSoundData Game::playSound(const char* name) { return KdSound::getInstance()->playeSound(name); }

stage::RefPtr<stage::Animation> Game::getAnimation(KdAnimationType value) {
    return KdAnimation::getInstance()->getAnimation(value);
}

stage::RefPtr<stage::Animation> Game::getAnimation(const char* name) {
    return KdAnimation::getInstance()->getAnimation(name);
}

std::string Game::getText(TextName value) { return KdText::getInstance()->getText(value); }

void Game::addSelectButton(stage::Node* parent, SceneType first, SceneType second, SceneType third, int current) {
    SelectManager::getInstance()->showButton(parent, first, second, third, current);
}
