// SimScript: the command language of zigarden-sim, read line by line.
//
// One command a line; words are separated by blanks; a '#' at the start of a line or after a blank
// starts a comment that runs to the end of the line; blank lines are skipped. Coordinates are design
// points, times seconds (finite, not negative).
//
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
//   dump                        prints the running scene's node tree
//   save                        prints "save: HEX" (the savedata file) or "save: none"
//   sounds                      prints "sound: FILE" per effect or music started since the last sounds
//   expect TEXT                 fails unless a line containing TEXT was printed after the line the
//                               previous expect matched
//   shot FILE                   writes a PNG of the current frame (needs --render)
// NAME, TEXT and FILE are the rest of the line, blanks inside included.
// Not here: running the commands (SimRunner does).
// Depends on the C++ library only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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
    Dump,
    Save,
    Sounds,
    Expect,
    Shot,
};

struct Command {
    CommandKind kind = CommandKind::Wait;
    double numbers[5] = {0.0, 0.0, 0.0, 0.0, 0.0};  // wait: S; tap..up: X Y; drag: X1 Y1 X2 Y2 S
    std::string text;                                // find, tapnode: NAME; expect: TEXT; shot: FILE
    int line = 0;                                    // line number in the script, from 1
};

// The default drag time, seconds.
inline constexpr double kDefaultDragSeconds = 0.3;

// Reads one line of a script. nullopt with `error` empty for a blank or comment line; nullopt with
// `error` set for a line that is not a command.
std::optional<Command> parseCommandLine(std::string_view line, int lineNumber, std::string& error);

}  // namespace sim
