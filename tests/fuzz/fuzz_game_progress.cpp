// Fuzzes the savedata as its consumers use it: any file is read at launch into a progress the game
// itself could have written (the tutorial step 0 or 2), and the room and the tutorial then
// run a round of play on it (both tables out and back, the tutorial's hints and taps) without a crash,
// a read past an array or a hint index out of range.
#include "Classes/Game.h"
#include "tests/fuzz/FuzzRoom.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::roomHost("fuzz_game_progress");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    stage::HeadlessHost& host = fuzzing::roomHost("fuzz_game_progress");
    fuzzing::writeInputAs("home/savedata", data, size);
    Game::destroyInstance();
    Game* game = Game::getInstance();
    game->loadSaveData();
    if (game->teachStep != 0 && game->teachStep != 2) std::abort();

    fuzzing::playOneRoundInTheRoom(host);
    return 0;
}
