// Fuzzes the data.xml reader (first-run progress): any text must be read without a crash or a read
// past it; a text that lacks a required element or attribute must leave the progress untouched.
#include "Classes/Game.h"
#include "engine/base/Log.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    stage::setLogSink([](std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Game* game = Game::getInstance();
    game->setFirstRunProgress();
    game->teachStep = 12345;  // a value no accepted data.xml below sets by accident often
    const Game::SaveDataRecord before = game->getSaveDataRecord();
    if (!game->setProgressFromXML(std::string(reinterpret_cast<const char*>(data), size))) {
        if (game->getSaveDataRecord() != before) std::abort();
    }
    return 0;
}
