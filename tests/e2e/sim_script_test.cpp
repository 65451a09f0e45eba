// zigarden-sim's command reader and sound lines, without the game: what each line of a script means
// (and the message a bad one gets), and which recorded audio calls become which `sounds` lines.
#include <gtest/gtest.h>

#include "tools/sim/FrameTimes.h"
#include "tools/sim/SimScript.h"
#include "tools/sim/SoundLines.h"

#include <string>
#include <vector>

using namespace sim;
using stage::AudioCall;

namespace {

// Parses a line the test expects to be good and returns its command. The 7 passed as the line
// number is what the caller later checks in `command.line`. A refused line falls back to an empty
// Command, so the test records its failures and goes on rather than reading an empty optional.
Command parsed(const std::string& line) {
    std::string error;
    std::optional<Command> command = parseCommandLine(line, 7, error);
    EXPECT_TRUE(command.has_value()) << line << ": " << error;
    EXPECT_EQ(error, "") << line;
    return command.value_or(Command{});
}

// The counterpart of `parsed`: the line must yield no command, and the message the parser left in
// `error` is handed back for comparison.
std::string refused(const std::string& line) {
    std::string error;
    std::optional<Command> command = parseCommandLine(line, 1, error);
    EXPECT_FALSE(command.has_value()) << line;
    return error;
}

// Builds one recorded audio call. The id ties an effect's start to a later StopEffect, which
// carries no name of its own; calls that need no id leave it at 0.
AudioCall call(AudioCall::Kind kind, std::string name = "", unsigned id = 0) {
    AudioCall c;
    c.kind = kind;
    c.name = std::move(name);
    c.id = id;
    return c;
}

}  // namespace

// Each row runs one line through `parsed` and checks kind, text and numbers. A drag without a
// duration must come back with `kDefaultDragSeconds` as its last number, and a trailing comment
// must leave neither its words nor the blanks before it in the text.
TEST(SimScript, CommandsWithTheirArguments) {
    struct Case {
        const char* line;
        CommandKind kind;
        std::string text;
        std::vector<double> numbers;
    };
    // In the dragnode rows at least one word stays behind as the name: `7 1 2` gives name 7 with X
    // 1 and Y 2, although all three words are numeric. `card 3 100 200 0.3` gives up its last
    // three numbers, so the 3 before them remains part of the name.
    const Case cases[] = {
        {"wait 2.5", CommandKind::Wait, "", {2.5}},
        {"  tap 10 20   # a comment", CommandKind::Tap, "", {10, 20}},
        {"drag 1 2 3 4", CommandKind::Drag, "", {1, 2, 3, 4, kDefaultDragSeconds}},
        {"find main/main_yuan.png", CommandKind::Find, "main/main_yuan.png", {}},
        {"expect log: 1", CommandKind::Expect, "log: 1", {}},
        {"expectline log: 1", CommandKind::ExpectLine, "log: 1", {}},
        {"expectline found: 512.0 288.0  # the whole line", CommandKind::ExpectLine, "found: 512.0 288.0", {}},
        // dragnode: the numbers come off the end; a name may hold blanks.
        {"dragnode card.png 500 300", CommandKind::DragNode, "card.png", {500, 300, kDefaultDragSeconds}},
        {"dragnode card.png 500 300 1.5", CommandKind::DragNode, "card.png", {500, 300, 1.5}},
        {"dragnode a  picture.png 1 2", CommandKind::DragNode, "a  picture.png", {1, 2, kDefaultDragSeconds}},
        {"dragnode 7 1 2", CommandKind::DragNode, "7", {1, 2, kDefaultDragSeconds}},
        {"dragnode card 3 100 200 0.3", CommandKind::DragNode, "card 3", {100, 200, 0.3}},
        // Every finite number: a denormal, the smallest and the largest times, a huge coordinate.
        {"wait 4.9e-324", CommandKind::Wait, "", {4.9e-324}},
        {"wait 1e-310", CommandKind::Wait, "", {1e-310}},
        {"wait 0", CommandKind::Wait, "", {0}},
        {"wait 3600", CommandKind::Wait, "", {3600}},
        {"tap 1e308 -2.5e-320", CommandKind::Tap, "", {1e308, -2.5e-320}},
        {"drag 0 0 1 1 3600", CommandKind::Drag, "", {0, 0, 1, 1, 3600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Command command = parsed(c.line);
        EXPECT_EQ(command.kind, c.kind);
        EXPECT_EQ(command.text, c.text);
        EXPECT_EQ(command.line, 7);
        // The comparison is exact, with no tolerance, so a denormal such as 4.9e-324 that was
        // flushed to zero would fail. Only the numbers a row lists are compared.
        for (size_t i = 0; i < c.numbers.size(); ++i) EXPECT_EQ(command.numbers[i], c.numbers[i]) << i;
    }
    // Filled beforehand to show that the parser clears it. No command with an empty error means
    // there is nothing to run; no command with a message means a bad line.
    std::string error = "left over";
    EXPECT_FALSE(parseCommandLine("   # only a comment", 1, error));
    EXPECT_EQ(error, "") << "a comment line is no command and no error";
}

TEST(SimScript, ProgressTakesTheBytesSavePrints) {
    // Blanks between groups of digits are skipped and either letter case is accepted, so `0101ff00
    // A0` becomes five bytes.
    Command command = parsed("progress 0101ff00 A0");
    EXPECT_EQ(command.kind, CommandKind::Progress);
    EXPECT_EQ(command.bytes, (std::vector<uint8_t>{0x01, 0x01, 0xff, 0x00, 0xa0}));

    // 56 digits make 28 bytes. Byte i comes from digits 2i and 2i+1, so `bytes[24]` below is read
    // from digits 48 and 49.
    const std::string save = "01010101010000000000000000000000000000000101000002000000";
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(decodeHex(save, bytes));
    EXPECT_EQ(bytes.size(), 28u);
    EXPECT_EQ(bytes[20], 0x01);
    EXPECT_EQ(bytes[24], 0x02);
}

TEST(SimScript, BadLinesSayWhatIsWrong) {
    struct Case {
        const char* line;
        const char* error;
    };
    // The limits meet in these rows: 3600 is accepted in the test above, while 3600.5 is refused.
    // 1e308 is still a finite double and fails on the bound, but 1e309 overflows and so is not a
    // number at all. `dragnode 1 2` has too few words for a name and two coordinates, and
    // `progress 010` ends in half a byte.
    const Case cases[] = {
        {"jump 3 4", "unknown command 'jump'"},
        {"wait", "usage: wait S"},
        {"wait -1", "a time cannot be negative (wait S)"},
        {"tap 1 x", "'x' is not a number (tap X Y)"},
        {"expectline", "expectline needs a TEXT"},
        {"dragnode 1 2", "usage: dragnode NAME X Y [S]"},
        {"dragnode card.png 1", "usage: dragnode NAME X Y [S]"},
        {"dragnode card.png x 1", "'x' is not a number (dragnode NAME X Y [S])"},
        {"dragnode card.png 1 2 -1", "a time cannot be negative (dragnode NAME X Y [S])"},
        // Times beyond the bound, up to where the frame count would overflow, are refused with a reason.
        {"wait 3600.5", "a time cannot be more than 3600 seconds (wait S)"},
        {"wait 1.5e17", "a time cannot be more than 3600 seconds (wait S)"},
        {"wait 1e308", "a time cannot be more than 3600 seconds (wait S)"},
        {"drag 1 2 3 4 1e20", "a time cannot be more than 3600 seconds (drag X1 Y1 X2 Y2 [S])"},
        {"dragnode card.png 1 2 9e9", "a time cannot be more than 3600 seconds (dragnode NAME X Y [S])"},
        {"wait 1e309", "'1e309' is not a number (wait S)"},
        {"wait nan", "'nan' is not a number (wait S)"},
        {"wait inf", "'inf' is not a number (wait S)"},
        {"progress", "progress needs the savedata as HEX"},
        {"progress 010", "progress needs whole bytes of hexadecimal digits (as save prints them)"},
        {"progress 01zz", "progress needs whole bytes of hexadecimal digits (as save prints them)"},
        {"save now", "save takes no arguments"},
    };
    // The whole message is compared, so changing any wording in the parser means changing its row
    // here.
    for (const Case& c : cases) EXPECT_EQ(refused(c.line), c.error) << c.line;
}

TEST(SimSoundLines, StartsStopsPausesAndUnloadsEachGetALine) {
    using K = AudioCall::Kind;
    // These 21 calls give 12 lines. Preloading and volume changes give none, and neither does a
    // call that changes nothing, such as stopping an effect that has already ended.
    std::vector<AudioCall> calls = {
        call(K::PlayMusic, "zhu.wav"),
        call(K::PreloadEffect, "s1.wav"),
        call(K::PlayEffect, "voice.mp3", 1),
        call(K::PlayEffect, "loop.wav", 2),
        call(K::StopEffect, "", 1),   // the voice cut
        call(K::StopEffect, "", 1),   // again: nothing left to cut
        call(K::StopEffect, "", 9),   // never played
        call(K::PauseMusic),
        call(K::PauseMusic),          // already paused
        call(K::ResumeMusic),
        call(K::SetEffectsVolume),
        call(K::PauseAllEffects),
        call(K::ResumeAllEffects),
        call(K::StopAllEffects),
        call(K::StopEffect, "", 2),   // the loop went with stopall
        call(K::PlayEffect, "loop.wav", 3),
        call(K::UnloadEffect, "loop.wav"),
        call(K::StopEffect, "", 3),   // unloading silenced it
        call(K::StopMusic),
        call(K::StopMusic),
        call(K::ResumeMusic),         // nothing paused
    };
    // One instance serves all the takes below, because it carries both its place in the list and
    // the names of what is playing.
    SoundLines lines;
    EXPECT_EQ(lines.take(calls), (std::vector<std::string>{
                                     "sound: zhu.wav", "sound: voice.mp3", "sound: loop.wav", "stop: voice.mp3",
                                     "pause: zhu.wav", "resume: zhu.wav", "pauseall", "resumeall", "stopall",
                                     "sound: loop.wav", "unload: loop.wav", "stop: zhu.wav"}));
    // `take` is given the whole growing list every time, so a second take of an unchanged list
    // must find nothing new.
    EXPECT_TRUE(lines.take(calls).empty()) << "each call is listed once";

    // Later calls pick up where the last take stopped, with the names of what is still playing.
    calls.push_back(call(K::PlayEffect, "a_right1.mp3", 4));
    calls.push_back(call(K::PlayMusic, "mouse1.mp3"));
    EXPECT_EQ(lines.take(calls), (std::vector<std::string>{"sound: a_right1.mp3", "sound: mouse1.mp3"}));
    // The stop holds only id 4; its name has to come from the play call read in the previous take.
    calls.push_back(call(K::StopEffect, "", 4));
    calls.push_back(call(K::StopMusic));
    EXPECT_EQ(lines.take(calls), (std::vector<std::string>{"stop: a_right1.mp3", "stop: mouse1.mp3"}));
}

// `takeBatch` receives only the new calls, unlike `take`, so just the playing and paused state may
// carry over, not a position in the list.
TEST(SimSoundLines, BatchesTakenOffTheBackendGiveTheLinesOfTheWholeList) {
    using K = AudioCall::Kind;
    std::vector<AudioCall> calls = {call(K::PlayMusic, "zhu.wav"), call(K::PlayEffect, "w1.mp3", 1),
                                    call(K::PauseMusic),           call(K::StopEffect, "", 1),
                                    call(K::ResumeMusic),          call(K::PlayEffect, "w2.mp3", 2),
                                    call(K::UnloadEffect, "w2.mp3"), call(K::StopMusic)};
    SoundLines whole;
    std::vector<std::string> expected = whole.take(calls);
    // The effect played in one batch and stopped in the next keeps its name across the cut.
    for (size_t cut = 0; cut <= calls.size(); ++cut) {
        SoundLines batches;
        // The cut runs from 0 to the full size, so an empty first or second batch is covered too.
        // At a cut of 3, w1.mp3 is started and the music paused in the first batch; the second
        // must still print `stop: w1.mp3` and `resume: zhu.wav`.
        std::vector<std::string> lines = batches.takeBatch({calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(cut)});
        for (std::string& line : batches.takeBatch({calls.begin() + static_cast<std::ptrdiff_t>(cut), calls.end()})) {
            lines.push_back(std::move(line));
        }
        EXPECT_EQ(lines, expected) << "cut after " << cut << " calls";
    }
}

// Frames are added as number, wall milliseconds, CPU milliseconds and scene. The two maxima of a
// scene are kept independently: MainScene's longest wall time is frame 4's 12.5, while its highest
// CPU time, 4.0, comes from frame 3. `at_frame` follows the wall time.
TEST(SimFrameTimes, ReportsEachScenesLongestFrameAndTheSlowestFramesInOrder) {
    FrameTimes times;
    times.add(1, 2.0, 1.5, "Loading");
    times.add(2, 30.0, 29.0, "Loading");
    times.add(3, 5.0, 4.0, "MainScene");
    times.add(4, 12.5, 3.0, "MainScene");  // a frame that waited: its CPU time is short
    times.add(5, 1.0, 0.5, "MainScene");
    // Thirty quick frames bring the total to 35, enough to fill the list of slowest frames, and at
    // 0.25 ms they cannot push out the slower ones.
    for (int i = 0; i < 30; ++i) times.add(6 + i, 0.25, 0.25, "Mouse1");
    std::string report = times.report();
    // `rfind` from position 0 can match only at the very start, so this checks that the report
    // begins with the frame count.
    EXPECT_EQ(report.rfind("frames 35\n", 0), 0u) << report;
    EXPECT_NE(report.find("scene Loading frames 2 wall_ms_max 30.000 at_frame 2 cpu_ms_max 29.000\n"), std::string::npos) << report;
    EXPECT_NE(report.find("scene MainScene frames 3 wall_ms_max 12.500 at_frame 4 cpu_ms_max 4.000\n"), std::string::npos) << report;
    EXPECT_LT(report.find("scene Loading"), report.find("scene MainScene")) << "first seen first";
    EXPECT_LT(report.find("slowest 2 30.000"), report.find("slowest 4 12.500"));
    // Frame 4 comes ahead of frame 3 although it used less CPU time, which shows that the slowest
    // frames are ordered by wall time.
    EXPECT_LT(report.find("slowest 4 12.500"), report.find("slowest 3 5.000"));
    size_t slowLines = 0;
    // Counts the entries by searching again from one past each match; the 35 frames must be
    // trimmed to exactly `kSlowestKept`.
    for (size_t at = report.find("slowest "); at != std::string::npos; at = report.find("slowest ", at + 1)) ++slowLines;
    EXPECT_EQ(slowLines, FrameTimes::kSlowestKept);
}
