// What the game's tests share: a fresh engine on a headless host with its own temporary resources
// root and writable directory, fresh game singletons, and small file writers for fixtures.
//
//     class KdTextTest : public GameTest {};
//     TEST_F(KdTextTest, ...) { writeResource("text.xml", "<t><e name='NULLTEXT' text='x'/></t>"); ... }
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/Game.h"
#include "Classes/KdAnimation.h"
#include "Classes/KdSound.h"
#include "Classes/KdText.h"
#include "Classes/Loading.h"
#include "Classes/TuiGuang.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "platform/headless/HeadlessHost.h"

#include "tests/support/TempDir.h"
#include "tests/support/TestPictures.h"

namespace gametest {

namespace fs = std::filesystem;
using stage::test::greyPng;

inline void resetGameSingletons() {
    Loading::destroyInstance();
    Game::destroyInstance();
    KdSound::destroyInstance();
    KdAnimation::destroyInstance();
    KdText::destroyInstance();
    TuiGuang::destroyInstance();
}

inline std::vector<uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void writeText(const fs::path& path, std::string_view text) {
    writeBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}


// The generated resources: ZG_RESOURCES, else Resources/ in the working directory (ctest runs the
// tests in the build directory, where the asset tool writes them); "" when they have not been built.
inline std::string packagedResources() {
    const char* dir = std::getenv("ZG_RESOURCES");
    if (dir && fs::is_directory(dir)) return dir;
    if (fs::is_directory("Resources")) return fs::absolute("Resources").string();
    return "";
}

// A test on a fresh headless engine: resources root <tmp>/res, writable directory <tmp>/home/.
class GameTest : public ::testing::Test {
protected:
    GameTest() {
        fs::create_directories(resources());
        fs::create_directories(writable());
        resetGameSingletons();
        host_ = std::make_unique<stage::HeadlessHost>(stage::HeadlessHostOptions{
            .resourceRoot = resources().string(), .writablePath = writable().string() + "/"});
    }
    ~GameTest() override {
        host_.reset();
        resetGameSingletons();
    }

    fs::path resources() const { return root_ / "res"; }
    fs::path writable() const { return root_ / "home"; }
    fs::path saveDataFile() const { return writable() / "savedata"; }
    void writeResource(const std::string& name, std::string_view text) { writeText(resources() / name, text); }

    stage::HeadlessHost& host() { return *host_; }
    stage::RecordingAudioEngine& audio() { return *host_->audio(); }

    // Log lines since the last call that contain `text`.
    std::vector<std::string> newLinesWith(std::string_view text) {
        std::vector<std::string> found;
        for (const std::string& line : host_->takeNewLogLines()) {
            if (line.find(text) != std::string::npos) found.push_back(line);
        }
        return found;
    }

private:
    stage::test::TempDir tmp_{"zg_game_test"};
    fs::path root_ = tmp_.path();
    std::unique_ptr<stage::HeadlessHost> host_;
};

}  // namespace gametest
