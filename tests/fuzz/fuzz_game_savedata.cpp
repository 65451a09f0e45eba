// Fuzzes the savedata reader: any bytes (any length) must become a progress without a read past the
// input, and the record written back must be the normalised 28 bytes (flags 0 or 1, bytes 22 and 23
// zero) that reads back into the same progress.
#include "Classes/Game.h"
#include "engine/base/Log.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    stage::setLogSink([](std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Game* game = Game::getInstance();
    game->setSaveDataRecord(data, size);
    const Game::SaveDataRecord record = game->getSaveDataRecord();
    for (size_t i = 0; i < 22; ++i) {
        if (record[i] > 1) std::abort();
    }
    if (record[22] != 0 || record[23] != 0) std::abort();
    // The written record keeps the teaching step of the last 28 bytes exactly.
    if (size >= Game::kSaveDataSize) {
        for (size_t b = 24; b < 28; ++b) {
            if (record[b] != data[size - Game::kSaveDataSize + b]) std::abort();
        }
    }
    game->setSaveDataRecord(record.data(), record.size());
    if (game->getSaveDataRecord() != record) std::abort();
    return 0;
}
