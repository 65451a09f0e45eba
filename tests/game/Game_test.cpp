// Game: the savedata file, first-run progress from data.xml, background music, and scene changes.
#include "Classes/Game.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "Classes/Loading.h"
#include "engine/scene/Director.h"
#include "tests/game/GameTestSupport.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using stage::AudioCall;

namespace {

using Bytes = std::vector<uint8_t>;
using Flags = std::array<bool, 5>;

class GameTest : public gametest::GameTest {
protected:
    // Asks for the singleton at each use. Several tests destroy the instance halfway, and a
    // pointer kept from before that would dangle.
    Game* game() { return Game::getInstance(); }
    // Compares all seven fields of the progress, so a value read from a wrong offset shows up even
    // in a field the test is not about. An empty {} passed for a Flags argument stands for five
    // false values.
    void expectProgress(const Game& g, const Flags& lock, const Flags& pass, const Flags& light, const Flags& in,
                        bool music, bool teach, int32_t teachStep) {
        EXPECT_EQ(g.lock, lock);
        EXPECT_EQ(g.pass, pass);
        EXPECT_EQ(g.light, light);
        EXPECT_EQ(g.in, in);
        EXPECT_EQ(g.music, music);
        EXPECT_EQ(g.teach, teach);
        EXPECT_EQ(g.teachStep, teachStep);
    }
    void expectFirstRunProgress(const Game& g) {
        // First-run progress: all five locks set, no pass, light or in flag, music and teach on,
        // step 0.
        expectProgress(g, {true, true, true, true, true}, {}, {}, {}, true, true, 0);
    }
};

// A data.xml whose values differ from the first-run ones, to see which source was read.
constexpr const char* kDistinctDataXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<progress>
  <settings music="0" teach="2" teachStep="7abc">
    <stories>
      <story light="0" pass="1" lock="0" in="1"/>
      <story light="1" pass="0" lock="1" in="0"/>
      <story light="0" pass="0" lock="1" in="0" extra="ignored"/>
      <story light="0" pass="0" lock="1" in="0"/>
      <story light="0" pass="0" lock="0" in="-1"/>
      <story light="1" pass="1" lock="1" in="1"/>
    </stories>
  </settings>
</progress>)";

// The record is four groups of five flag bytes (lock, pass, light, in), then music, teach and two
// zero bytes, which makes 24, then the step as four bytes with the lowest first.
TEST_F(GameTest, SaveDataWritesTheTwentyEightByteRecord) {
    struct Case {
        int32_t teachStep;
        Bytes stepBytes;
        int32_t readBack;  // the step as the game uses it: 0 or 2
    };
    // The file takes the step unchanged, and reading brings it to 0 or 2. So 258 (0x0102) is
    // stored as 02 01 00 00 and comes back as 2, while -2 is stored as FE FF FF FF and comes back
    // as 0.
    const Case cases[] = {{0, {0, 0, 0, 0}, 0}, {2, {2, 0, 0, 0}, 2}, {258, {0x02, 0x01, 0x00, 0x00}, 2},
                          {-2, {0xFE, 0xFF, 0xFF, 0xFF}, 0}, {0x7A0B0C0D, {0x0D, 0x0C, 0x0B, 0x7A}, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.teachStep);
        // Fetched anew in each round, because the round ends by destroying the instance to load
        // into another one.
        Game* g = game();
        g->lock = {true, false, true, false, false};
        g->pass = {false, true, false, false, true};
        g->light = {false, false, false, true, false};
        g->in = {true, true, false, false, false};
        g->music = true;
        g->teach = false;
        g->teachStep = c.teachStep;
        host().takeNewLogLines();
        g->saveData();

        Bytes expected = {1, 0, 1, 0, 0, /**/ 0, 1, 0, 0, 1, /**/ 0, 0, 0, 1, 0, /**/ 1, 1, 0, 0, 0,
                          /*music*/ 1, /*teach*/ 0, /*zero*/ 0, 0};
        expected.insert(expected.end(), c.stepBytes.begin(), c.stepBytes.end());
        EXPECT_EQ(gametest::readBytes(saveDataFile()), expected);
        // A successful save logs one line, the path it wrote. The log was emptied just before
        // saveData, so nothing else can be in it.
        EXPECT_THAT(host().takeNewLogLines(), ElementsAre(saveDataFile().string()));

        // And it reads back into the same progress.
        Game::destroyInstance();
        // The new instance holds none of the values set above, so whatever matches now has come
        // through the file.
        game()->loadSaveData();
        expectProgress(*game(), {true, false, true, false, false}, {false, true, false, false, true},
                       {false, false, false, true, false}, {true, true, false, false, false}, true, false, c.readBack);
    }
}

TEST_F(GameTest, AnyNonZeroByteReadsAsTrueAndThePaddingIsIgnored) {
    // Offsets in the record: lock 0 to 4, pass 5 to 9, light 10 to 14, in 15 to 19, music 20,
    // teach 21, padding 22 and 23, teachStep 24 to 27. Byte 9 is therefore pass[4] and byte 19 is
    // in[4].
    Bytes record(28, 0);
    record[0] = 0x80;   // lock 0
    record[9] = 0xFF;   // pass 4
    record[19] = 2;     // in 4
    record[21] = 0x10;  // teach
    record[22] = 0xAA;  // padding: not a field
    record[23] = 0x55;
    record[27] = 0x80;  // teachStep's top byte: negative
    // With only byte 27 set, to 0x80, the step is 0x80000000, the lowest 32-bit number, which the
    // load turns into 0.
    gametest::writeBytes(saveDataFile(), record);
    game()->loadSaveData();
    expectProgress(*game(), {true, false, false, false, false}, {false, false, false, false, true}, {},
                   {false, false, false, false, true}, false, true, 0);

    game()->saveData();
    Bytes normalised = gametest::readBytes(saveDataFile());
    ASSERT_EQ(normalised.size(), 28u);
    // Saving writes from the fields and does not copy the bytes that were read: 0x80 in lock 0
    // becomes 1, and the two padding bytes become 0.
    EXPECT_EQ(normalised[0], 1);
    EXPECT_EQ(normalised[22], 0);
    EXPECT_EQ(normalised[23], 0);
}

TEST_F(GameTest, ATeachingStepTheGameNeverSavesReadsAsTheStepItBelongsTo) {
    // A corrupt or foreign savedata: the tutorial takes its spot from this step and counts on from it.
    struct Case {
        Bytes stepBytes;
        int32_t read;
    };
    // Anything below 2, negative numbers included, reads as 0, and anything from 2 up reads as 2.
    // The two extremes show that no overflow on the way changes the side a value falls on.
    const Case cases[] = {
        {{0xFF, 0xFF, 0xFF, 0x7F}, 2},  // INT32_MAX: past the character table's step
        {{0x00, 0x00, 0x00, 0x80}, 0},  // INT32_MIN
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0},  // -1
        {{0x01, 0x00, 0x00, 0x00}, 0},  // the story table's second spot
        {{0x03, 0x00, 0x00, 0x00}, 2},  // the character table's second spot
        {{0x02, 0x00, 0x00, 0x00}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.stepBytes));
        Bytes record = {0, 0, 0, 0, 0, /**/ 0, 0, 0, 0, 0, /**/ 0, 0, 0, 0, 0, /**/ 0, 0, 0, 0, 0,
                        /*music*/ 1, /*teach*/ 1, 0, 0};
        // The literal above holds the first 24 bytes; the four step bytes bring it to the full 28.
        record.insert(record.end(), c.stepBytes.begin(), c.stepBytes.end());
        gametest::writeBytes(saveDataFile(), record);
        Game::destroyInstance();
        game()->loadSaveData();
        EXPECT_EQ(game()->teachStep, c.read);
        // Saved again in the same 28 bytes, with the step the game uses.
        game()->saveData();
        Bytes written = gametest::readBytes(saveDataFile());
        ASSERT_EQ(written.size(), 28u);
        // The step read is 0 or 2, so it fits the lowest byte and the other three must be zero.
        EXPECT_THAT(Bytes(written.begin() + 24, written.end()), ElementsAre(static_cast<uint8_t>(c.read), 0, 0, 0));
    }
}

TEST_F(GameTest, ALongerFileIsReadFromItsLastBytesAndRewrittenAsTwentyEight) {
    // data.xml is present with other values (step 7, only the first pass set), so a load that
    // preferred it, or fell back to it, would fail the comparison below.
    writeResource("data.xml", kDistinctDataXml);
    Bytes record = {0, 0, 0, 0, 1, /**/ 1, 1, 1, 1, 1, /**/ 0, 0, 0, 0, 0, /**/ 0, 1, 0, 1, 0,
                    /*music*/ 0, /*teach*/ 1, 0, 0, /*teachStep*/ 2, 0, 0, 0};
    // 40 bytes minus the 28 of the record leaves 12 in front. Read from the start instead, the
    // 0xEE bytes would turn every lock and pass flag true.
    Bytes file(40, 0xEE);  // twelve bytes that are not part of the record, then the record
    std::copy(record.begin(), record.end(), file.begin() + 12);
    gametest::writeBytes(saveDataFile(), file);

    game()->loadSaveData();
    expectProgress(*game(), {false, false, false, false, true}, {true, true, true, true, true}, {},
                   {false, true, false, true, false}, false, true, 2);
    game()->saveData();
    // The twelve leading bytes are dropped by the save, which replaces the whole file and does not
    // patch its end.
    EXPECT_EQ(gametest::readBytes(saveDataFile()), record);
}

TEST_F(GameTest, AShortFileFillsTheRecordFromTheStartAndLeavesTheRestZero) {
    writeResource("data.xml", kDistinctDataXml);
    // Ten bytes of 1 cover lock (0 to 4) and pass (5 to 9). Everything behind them stays zero:
    // light and in all false, music and teach off, step 0.
    gametest::writeBytes(saveDataFile(), Bytes(10, 1));
    game()->loadSaveData();
    expectProgress(*game(), {true, true, true, true, true}, {true, true, true, true, true}, {}, {}, false, false, 0);

    // An empty file still counts as a savedata. The result is all zero, with even the locks open,
    // and neither data.xml nor the first-run progress is used instead.
    gametest::writeBytes(saveDataFile(), Bytes{});
    Game::destroyInstance();
    game()->loadSaveData();
    expectProgress(*game(), {}, {}, {}, {}, false, false, 0);
}

TEST_F(GameTest, WithoutSaveDataTheProgressComesFromDataXmlAndNothingIsWrittenUntilTheFirstSave) {
    writeResource("data.xml", kDistinctDataXml);
    // A step from data.xml is taken as it stands, here 7, unlike one from savedata, which is
    // brought to 0 or 2.
    game()->loadSaveData();
    // Only the first five stories count; "7abc" is 7; any value other than 0 (2, -1) is true.
    expectProgress(*game(), {false, true, true, true, false}, {true, false, false, false, false},
                   {false, true, false, false, false}, {true, false, false, false, true}, false, true, 7);
    // Loading by itself creates no file, so a player who leaves before the first save starts from
    // data.xml again.
    EXPECT_FALSE(gametest::fs::exists(saveDataFile()));

    game()->saveData();
    EXPECT_EQ(gametest::readBytes(saveDataFile()).size(), 28u);
    // From now on data.xml is not read again.
    game()->music = true;
    game()->saveData();
    Game::destroyInstance();
    game()->loadSaveData();
    // data.xml says music="0", so true can have come only from the savedata written above.
    EXPECT_TRUE(game()->music);
}

TEST_F(GameTest, AMissingOrIncompleteDataXmlStartsFromTheFirstRunProgress) {
    // Its pass, lock and in values are the reverse of the first-run ones. If a document that
    // breaks off later were applied in part, the flags already taken from it would show.
    const std::string story = R"(<story light="0" pass="1" lock="0" in="1"/>)";
    const std::string fiveStories = story + story + story + story + story;
    struct Case {
        const char* label;
        std::string dataXml;  // empty: no data.xml
    };
    // Each document lacks something the loader needs, from the whole file down to one attribute of
    // the third story. The outcome is the same for all: the complete first-run progress, with
    // nothing mixed in from the document.
    const Case cases[] = {
        {"no data.xml", ""},
        {"not XML", "music=1"},
        {"ends inside a UTF-8 character", "<\xff delay=\"&&&&&&&&&\xe9" "d"},
        {"root only", "<progress/>"},
        {"no story list", R"(<p><settings music="0" teach="0" teachStep="3"/></p>)"},
        {"settings without teachStep", R"(<p><s music="0" teach="0"><l>)" + fiveStories + "</l></s></p>"},
        {"four stories", R"(<p><s music="0" teach="0" teachStep="3"><l>)" + story + story + story + story +
                             "</l></s></p>"},
        {"a story without in", R"(<p><s music="0" teach="0" teachStep="3"><l>)" + story + story +
                                   R"(<story light="0" pass="1" lock="0"/>)" + story + story + "</l></s></p>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        gametest::resetGameSingletons();
        std::error_code ignored;
        // Takes away the document of the round before, since a case with empty text writes none
        // and must find no file.
        gametest::fs::remove(resources() / "data.xml", ignored);
        if (!c.dataXml.empty()) writeResource("data.xml", c.dataXml);
        host().takeNewLogLines();

        game()->loadSaveData();
        expectFirstRunProgress(*game());
        // The fallback is reported once per load, which tells it apart from a data.xml that
        // happens to hold the same values.
        EXPECT_EQ(newLinesWith("first-run progress").size(), 1u);
        EXPECT_FALSE(gametest::fs::exists(saveDataFile()));
    }
}

TEST_F(GameTest, ThePackagedDataXmlHoldsTheFirstRunProgress) {
    const std::string packaged = gametest::packagedResources();
    if (packaged.empty() || !gametest::fs::exists(packaged + "/data.xml")) {
        GTEST_SKIP() << "the generated resources (ZG_RESOURCES) are not built";
    }
    host().setResourceRoot(packaged);
    host().takeNewLogLines();
    // Calls the XML reader directly, so the result does not depend on whether a savedata exists.
    game()->loadSaveDataXML();
    // The built-in progress has these same values, so this comparison alone cannot tell where they
    // came from; the log check after it does.
    expectFirstRunProgress(*game());
    EXPECT_TRUE(newLinesWith("first-run progress").empty()) << "read from the file, not the built-in values";
}

TEST_F(GameTest, ASaveThatCannotBeWrittenKeepsTheProgressInMemory) {
    struct Case {
        const char* label;
        std::function<void()> breakTheTarget;
    };
    const Case cases[] = {
        {"the writable directory does not exist",
         [this] { host().setWritablePath((writable() / "gone").string()); }},
        {"savedata is a directory",
         [this] {
             // The case before pointed the writable path at a directory that does not exist, so it
             // is set back first. The order of the two cases matters for this reason.
             host().setWritablePath(writable().string());
             // The entry inside lets the end of the test see that the directory was left whole and
             // not emptied or replaced.
             gametest::fs::create_directories(saveDataFile() / "keep");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.breakTheTarget();
        game()->teachStep = 4;
        game()->pass[3] = true;
        game()->saveData();
        // A failed save must not roll back or clear the fields: play goes on with them, and a
        // later save can still write them.
        EXPECT_EQ(game()->teachStep, 4);
        EXPECT_TRUE(game()->pass[3]);
        EXPECT_FALSE(gametest::fs::is_regular_file(Game::getSaveDataPath()));
    }
    // Nothing half-written is left behind: the writable directory holds only the directory in the way.
    std::vector<std::string> left;
    // Lists the real writable directory, where a leftover temporary file would appear, as would
    // the "gone" directory if a save had created it.
    for (const auto& entry : gametest::fs::directory_iterator(writable())) left.push_back(entry.path().filename());
    EXPECT_THAT(left, ElementsAre("savedata"));
    EXPECT_TRUE(gametest::fs::exists(saveDataFile() / "keep"));
}

// The progress kDistinctDataXml gives (what an unreadable savedata falls back to).
void expectDistinctDataXmlProgress(const Game& g) {
    // Locks, passes and music all differ from the first-run progress here, so a fallback that
    // skipped data.xml would be noticed. Teach is on in both.
    EXPECT_EQ(g.lock, (Flags{false, true, true, true, false}));
    EXPECT_EQ(g.pass, (Flags{true, false, false, false, false}));
    EXPECT_FALSE(g.music);
    EXPECT_TRUE(g.teach);
}

TEST_F(GameTest, ASaveDataThatCannotBeReadIsKeptAsideAndNeverOverwritten) {
    // Differs from what data.xml gives (all passes set, music on), so the kept file can be
    // recognised by its content at the end.
    const Bytes realProgress = {0, 0, 0, 0, 0, /**/ 1, 1, 1, 1, 1, /**/ 0, 0, 0, 0, 0, /**/ 1, 1, 1, 1, 1,
                                /*music*/ 1, /*teach*/ 0, 0, 0, /*teachStep*/ 2, 0, 0, 0};
    struct Case {
        const char* label;
        std::function<void(const gametest::fs::path&)> putInPlace;
        gametest::fs::file_type kind;  // of what is kept aside
        bool needsNonRoot;             // root reads any file: no permission is no obstacle then
    };
    const Case cases[] = {
        {"a directory", [](const auto& p) { gametest::fs::create_directories(p / "keep"); },
         gametest::fs::file_type::directory, false},
        // Opening a FIFO for reading waits for a writer: the launch would hang.
        {"a FIFO", [](const auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, gametest::fs::file_type::fifo,
         false},
        // Reading through it grows without end.
        {"a link to /dev/zero", [](const auto& p) { gametest::fs::create_symlink("/dev/zero", p); },
         gametest::fs::file_type::symlink, false},
        {"a file without read permission",
         [&](const auto& p) {
             gametest::writeBytes(p, realProgress);
             gametest::fs::permissions(p, gametest::fs::perms::none);
         },
         gametest::fs::file_type::regular, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Leaves out this one case for root and goes on with the others, where a skip would end
        // the whole test.
        if (c.needsNonRoot && ::geteuid() == 0) continue;
        gametest::resetGameSingletons();
        // Each case needs an empty directory: a savedata.unreadable left by the case before would
        // be mistaken for its own.
        gametest::fs::remove_all(writable());
        gametest::fs::create_directories(writable());
        writeResource("data.xml", kDistinctDataXml);
        c.putInPlace(saveDataFile());
        host().takeNewLogLines();

        // The load must return at once with the fallback and only announce where the entry will be
        // kept. The move itself belongs to the first save.
        game()->loadSaveData();
        expectDistinctDataXmlProgress(*game());
        EXPECT_EQ(newLinesWith("is kept as savedata.unreadable").size(), 1u);

        game()->pass[4] = false;
        game()->saveData();
        const gametest::fs::path aside = writable() / "savedata.unreadable";
        // symlink_status looks at the entry itself. A status that follows links would report the
        // device behind /dev/zero and not the link that was put there.
        EXPECT_EQ(gametest::fs::symlink_status(aside).type(), c.kind);
        EXPECT_TRUE(gametest::fs::is_regular_file(gametest::fs::symlink_status(saveDataFile())));
        EXPECT_EQ(gametest::readBytes(saveDataFile()).size(), 28u);
        if (c.kind == gametest::fs::file_type::regular) {
            // The entry was renamed and not copied, so it still has no permissions and must be
            // given read permission before its bytes can be compared.
            gametest::fs::permissions(aside, gametest::fs::perms::owner_read);
            EXPECT_EQ(gametest::readBytes(aside), realProgress);
        }

        // The next save replaces only the new file: what was kept aside stays as it is.
        game()->music = true;
        // By now savedata is an ordinary readable file. Were this save to move it aside as well,
        // the kept entry would be replaced and its type or content lost.
        game()->saveData();
        EXPECT_EQ(gametest::fs::symlink_status(aside).type(), c.kind);
        if (c.kind == gametest::fs::file_type::directory) {
            EXPECT_TRUE(gametest::fs::exists(aside / "keep"));
        }
    }
}

TEST_F(GameTest, AnUnreadableSaveDataThatCannotBeMovedAsideIsNotOverwritten) {
    // Permission bits do not stop root, so the failure this test depends on would not happen.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into a read-only directory";
    writeResource("data.xml", kDistinctDataXml);
    gametest::fs::create_directories(saveDataFile() / "keep");
    game()->loadSaveData();
    // The directory is read-only: neither the move aside nor a save can happen there.
    gametest::fs::permissions(writable(), gametest::fs::perms::owner_read | gametest::fs::perms::owner_exec);
    host().takeNewLogLines();
    // With no write permission on the directory, the entry can be neither renamed nor replaced.
    // The save has to give up and say so, because writing anyway would cost the player the old
    // progress.
    game()->saveData();
    EXPECT_EQ(newLinesWith("not saved").size(), 1u);
    // Permissions come back before the remaining checks, since the second save needs them and so
    // does the removal of the temporary directory. The EXPECT above does not end the test, so this
    // is reached even if it fails.
    gametest::fs::permissions(writable(), gametest::fs::perms::owner_all);
    EXPECT_TRUE(gametest::fs::exists(saveDataFile() / "keep"));
    EXPECT_FALSE(gametest::fs::exists(writable() / "savedata.unreadable"));
    // Once the directory can be written again, the file is moved aside and the save goes through.
    game()->saveData();
    // The need to move the entry aside outlives the failed attempt: the same instance tries again
    // on its next save.
    EXPECT_TRUE(gametest::fs::exists(writable() / "savedata.unreadable" / "keep"));
    EXPECT_EQ(gametest::readBytes(saveDataFile()).size(), 28u);
}

TEST_F(GameTest, AHugeSaveDataIsReadFromItsLastBytesOnly) {
    const Bytes record = {1, 0, 0, 0, 0, /**/ 0, 0, 0, 0, 1, /**/ 0, 0, 0, 0, 0, /**/ 1, 0, 0, 0, 0,
                          /*music*/ 0, /*teach*/ 1, 0, 0, /*teachStep*/ 2, 0, 0, 0};
    // A sparse file of 64 GiB: reading it whole would exhaust the memory.
    constexpr uintmax_t kSize = uintmax_t{64} << 30;
    // resize_file works on an existing file, so an empty one is made first and then stretched
    // without writing its contents.
    gametest::writeBytes(saveDataFile(), {});
    std::error_code ec;
    gametest::fs::resize_file(saveDataFile(), kSize, ec);
    if (ec) GTEST_SKIP() << "no sparse file of 64 GiB here: " << ec.message();
    {
        // Opened for reading and writing because out alone would cut the file back to zero length.
        // The block closes the stream, so the record is on disk before the load.
        std::fstream out(saveDataFile(), std::ios::in | std::ios::out | std::ios::binary);
        // Places the 28 bytes at the very end, from offset 64 GiB - 28; all before them reads as
        // zeros.
        out.seekp(static_cast<std::streamoff>(kSize - record.size()));
        out.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
    }
    game()->loadSaveData();
    expectProgress(*game(), {true, false, false, false, false}, {false, false, false, false, true}, {},
                   {true, false, false, false, false}, false, true, 2);
    game()->saveData();
    EXPECT_EQ(gametest::readBytes(saveDataFile()), record);
}

TEST_F(GameTest, TheLaunchRemovesOnlyTheLeftoversOfSavesWhoseProcessDied) {
    // 2147483647 is beyond any pid the system hands out: that writer is gone. Pid 1 always runs.
    const std::string ownPid = std::to_string(::getpid());
    // The name is the temporary prefix, the writer's pid and a counter, and both parts must be
    // numbers. Any counter will do, as 0 and 17 show.
    const std::vector<std::string> stale = {".savedata.tmp.2147483647.0", ".savedata.tmp.2147483647.17"};
    // Each name misses the rule in one respect, so a looser match, or a check that skips the pid's
    // state, would delete at least one of them.
    const std::vector<std::string> kept = {
        ".savedata.tmp.1.0",                  // a writer that still runs
        ".savedata.tmp." + ownPid + ".3",     // this process's own
        ".savedata.tmp.2147483647",           // not the pattern: no counter
        ".savedata.tmp.2147483647.x",         // not the pattern
        ".savedata.tmp.99999999999.0",        // not a pid
        "savedata.tmp.2147483647.0",          // no leading dot
        ".promotion.tmp.2147483647.0",        // another file's
    };
    for (const std::string& name : stale) gametest::writeBytes(writable() / name, {1});
    for (const std::string& name : kept) gametest::writeBytes(writable() / name, {1});
    // The name fits and its writer is gone, but it is a directory, so it stays and is not part of
    // the count of two in the log.
    gametest::fs::create_directories(writable() / ".savedata.tmp.2147483647.5");  // not a file
    writeResource(".savedata.tmp.2147483647.0", "elsewhere");                      // not the writable directory
    writeResource("data.xml", kDistinctDataXml);
    host().takeNewLogLines();

    game()->loadSaveData();
    for (const std::string& name : stale) EXPECT_FALSE(gametest::fs::exists(writable() / name)) << name;
    for (const std::string& name : kept) EXPECT_TRUE(gametest::fs::exists(writable() / name)) << name;
    EXPECT_TRUE(gametest::fs::is_directory(writable() / ".savedata.tmp.2147483647.5"));
    EXPECT_TRUE(gametest::fs::exists(resources() / ".savedata.tmp.2147483647.0"));
    EXPECT_EQ(newLinesWith("removed 2 stale temporary files").size(), 1u);
    expectDistinctDataXmlProgress(*game());  // no savedata: still a first run
}

TEST_F(GameTest, WithMusicOffPlayBgSoundStopsTheMusicAndStartsNothing) {
    audio().playBackgroundMusic("kaichang.mp3", true);
    audio().clear();

    game()->music = false;
    game()->playBgSound("youxi.wav");
    std::vector<AudioCall> calls = audio().calls();
    // One call in all: the stop. A start followed by a stop would also end in silence, but would
    // show here as more calls.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, AudioCall::Kind::StopMusic);
    EXPECT_FALSE(calls[0].releaseData) << "the decoded music is kept";
    EXPECT_FALSE(audio().isMusicPlaying());

    game()->music = true;  // switching it on does not start anything by itself
    EXPECT_FALSE(audio().isMusicPlaying());
    // The flag is looked at when a track is asked for, so after switching music on the caller has
    // to ask again to hear it.
    game()->playBgSound("youxi.wav");
    EXPECT_TRUE(audio().isMusicPlaying());
    EXPECT_EQ(audio().lastMusic(), "youxi.wav");
    EXPECT_TRUE(audio().isMusicLooping());
}

TEST_F(GameTest, EachSceneChangeLogsOneExitAndOneEntry) {
    struct Step {
        SceneType to;
        std::vector<std::string> log;
    };
    // Each exit number is the entry number of the step before (2, 3, 12), and the first is 0, the
    // scene of a new Game. The steps therefore build on each other and cannot be reordered.
    const Step steps[] = {
        {SCENE_KAICHANG, {"exitPage: 0", "enterPage: 2"}},
        {SCENE_MAIN, {"exitPage: 2", "enterPage: 3"}},
        {SCENE_MOUSE1, {"exitPage: 3", "enterPage: 12"}},
        {SCENE_DONGWU_B, {"exitPage: 12", "enterPage: 26"}},
    };
    for (const Step& step : steps) {
        host().takeNewLogLines();
        game()->loadingScene(step.to);
        EXPECT_EQ(game()->currentScene, step.to);
        std::vector<std::string> pages;
        for (const std::string& line : host().takeNewLogLines()) {
            // Other lines may be logged during a change; those with "Page: " are kept in order, so
            // a missing, doubled or swapped entry fails.
            if (line.find("Page: ") != std::string::npos) pages.push_back(line);
        }
        EXPECT_EQ(pages, step.log);
        // Both page lines are logged during the call itself, while the running scene is checked
        // after one frame. The expected scene is the same Loading instance whatever the target.
        host().step(1);
        EXPECT_EQ(host().director()->getRunningScene(), Loading::getInstance()) << "the loading scene takes over";
    }
}

}  // namespace
