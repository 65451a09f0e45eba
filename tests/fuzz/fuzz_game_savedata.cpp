// Fuzzes the savedata reader: any bytes (any length) must become a progress without a read past the
// input, and the record written back must be the normalised 28 bytes (flags 0 or 1, bytes 22 and 23
// zero, the teaching step 0 or 2) that reads back into the same progress.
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
    // The written record holds the teaching step of the last 28 bytes as the game uses it: below 2
    // it is 0, from 2 up it is 2.
    if (record[25] != 0 || record[26] != 0 || record[27] != 0 || (record[24] != 0 && record[24] != 2)) std::abort();
    if (size >= Game::kSaveDataSize) {
        const uint8_t* step = data + size - Game::kSaveDataSize + 24;
        const int32_t read = static_cast<int32_t>(uint32_t{step[0]} | uint32_t{step[1]} << 8 | uint32_t{step[2]} << 16 |
                                                  uint32_t{step[3]} << 24);
        if (record[24] != (read < 2 ? 0 : 2)) std::abort();
    }
    game->setSaveDataRecord(record.data(), record.size());
    if (game->getSaveDataRecord() != record) std::abort();
    return 0;
}
