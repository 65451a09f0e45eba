// Fuzzes the lesson-table part of the scene XML (main/main_scene.xml) as the room reads and uses it:
// any text must give tables of 0 to 5 cells with finite sizes, and the room must slide them out and
// back, scroll them past their ends and take touches on them without a crash or a read past a cell.
#include "Classes/Game.h"
#include "Classes/MainScene.h"
#include "tests/fuzz/FuzzRoom.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void checkTable(const TableData& table, int most) {
    if (table.count < 0 || table.count > most) std::abort();
    if (!std::isfinite(table.cellWidth) || !std::isfinite(table.cellHeight)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::roomHost("fuzz_game_tables");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    stage::HeadlessHost& host = fuzzing::roomHost("fuzz_game_tables");
    fuzzing::writeInputAs("main/main_scene.xml", data, size);
    Game* game = Game::getInstance();
    game->setFirstRunProgress();
    game->teach = false;

    fuzzing::playOneRoundInTheRoom(host, [](MainScene& room) {
        // The tables as the room read them, before any play.
        checkTable(room.getShiZiTableData(), Game::kPageCount);
        checkTable(room.getStoryTableData(), Game::kStoryCount);
    });
    return 0;
}
