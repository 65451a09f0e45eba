// SimScript: the command language of zigarden-sim, read line by line.
//
// One command a line; words are separated by blanks; a '#' at the start of a line or after a blank
// starts a comment that runs to the end of the line; blank lines are skipped. Coordinates are design
// points, times seconds (from 0 to kMaxSeconds). A number is any finite decimal strtod reads, the
// smallest (denormal) ones included.
//
//   progress HEX                writes HEX (two digits a byte, as save prints it) as the savedata the
//                               game reads when it starts; only before every other command
//   wait S                      run S seconds of frames
//   tap X Y                     touch began, one frame, touch ended, at (X, Y)
//   down X Y / move X Y / up X Y    one touch phase
//   drag X1 Y1 X2 Y2 [S]        began at 1, moves over S seconds (default 0.3), ended at 2
//   key back / key menu         the key released (back, or the menu key, code 18)
//   background / foreground     the application goes to the background / comes back
//   scene                       prints "scene: NAME": the class of the first layer of the scene the
//                               player sees ("Loading" while loading, "none" for a scene without one)
//   find NAME                   prints "found: X Y" per visible node showing NAME, or "found: none"
//   tapnode NAME                taps the first node find would list; fails when there is none
//   dragnode NAME X Y [S]       drags from the centre of the first node find would list to (X, Y),
//                               as drag does; fails when there is none. NAME is what comes before the
//                               last two numbers, or the last three when those are all numbers (so a
//                               NAME that ends in a number needs S written out)
//   dump                        prints the running scene's node tree
//   save                        prints "save: HEX" (the savedata file) or "save: none"
//   sounds                      prints what the game did with sound since the last sounds, a line a
//                               call: "sound: FILE" an effect or the music started, "stop: FILE" an
//                               effect or the music stopped, "stopall" every effect stopped, "pause:
//                               FILE" / "resume: FILE" the music paused / resumed, "pauseall" /
//                               "resumeall" every effect paused / resumed, "unload: FILE" an effect
//                               unloaded
//   expect TEXT                 fails unless a line containing TEXT was printed after the line the
//                               previous expect matched
//   expectline TEXT             the same, but the whole line must be TEXT
//   shot FILE                   writes a PNG of the current frame (needs --render)
// NAME, TEXT and FILE are the rest of the line, blanks inside included; blanks inside HEX are skipped.
// Not here: running the commands (SimRunner does).
// Depends on the C++ library only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

enum class CommandKind {
    Wait,
    Tap,
    Down,
    Move,
    Up,
    Drag,
    KeyBack,
    KeyMenu,
    Background,
    Foreground,
    Scene,
    Find,
    TapNode,
    DragNode,
    Dump,
    Save,
    Sounds,
    Expect,
    ExpectLine,
    Shot,
    Progress,
};

struct Command {
    CommandKind kind = CommandKind::Wait;
    double numbers[5] = {0.0, 0.0, 0.0, 0.0, 0.0};  // wait: S; tap..up: X Y; drag: X1 Y1 X2 Y2 S;
                                                     // dragnode: X Y S
    std::string text;                                // find, tapnode, dragnode: NAME; expect, expectline:
                                                     // TEXT; shot: FILE
    std::vector<uint8_t> bytes;                      // progress: the savedata
    int line = 0;                                    // line number in the script, from 1
};

// The default drag time, seconds.
inline constexpr double kDefaultDragSeconds = 0.3;
// The longest time a wait, drag or dragnode may take, seconds: an hour of game time.
inline constexpr double kMaxSeconds = 3600.0;

// The bytes of HEX (two hexadecimal digits a byte, either case, blanks between them allowed); false
// for an odd count of digits, no digits, or anything else.
bool decodeHex(std::string_view hex, std::vector<uint8_t>& bytes);

// Reads one line of a script. nullopt with `error` empty for a blank or comment line; nullopt with
// `error` set for a line that is not a command.
std::optional<Command> parseCommandLine(std::string_view line, int lineNumber, std::string& error);

}  // namespace sim
