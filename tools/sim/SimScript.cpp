// The command reader of zigarden-sim.
#include "tools/sim/SimScript.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace sim {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The line up to its comment, without the blanks around it.
std::string_view stripComment(std::string_view line) {
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '#' && (i == 0 || isBlank(line[i - 1]))) {
            line = line.substr(0, i);
            break;
        }
    }
    size_t begin = 0;
    while (begin < line.size() && isBlank(line[begin])) ++begin;
    size_t end = line.size();
    while (end > begin && isBlank(line[end - 1])) --end;
    return line.substr(begin, end - begin);
}

// Splits off the first word; `rest` is what follows it, without leading blanks.
std::string_view firstWord(std::string_view text, std::string_view& rest) {
    size_t end = 0;
    while (end < text.size() && !isBlank(text[end])) ++end;
    size_t next = end;
    while (next < text.size() && isBlank(text[next])) ++next;
    rest = text.substr(next);
    return text.substr(0, end);
}

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        std::string_view rest;
        out.push_back(firstWord(text, rest));
        text = rest;
    }
    return out;
}

bool readNumber(std::string_view word, double& value) {
    std::string copy(word);
    char* end = nullptr;
    errno = 0;
    value = std::strtod(copy.c_str(), &end);
    // strtod reports ERANGE for a number too small for a normal double as well as for one too large;
    // the small one (a denormal, or 0) is a number all the same, the large one is infinite.
    const bool inRange = errno == 0 || (errno == ERANGE && std::isfinite(value));
    return !copy.empty() && end == copy.c_str() + copy.size() && inRange && std::isfinite(value);
}

// Why a time cannot be run, or "" when it can: not negative, and at most kMaxSeconds (a longer one
// is no test the driver can run: it would take hours, and far beyond it the frame count overflows).
std::string timeProblem(double seconds) {
    if (seconds < 0.0) return "a time cannot be negative";
    if (seconds > kMaxSeconds) return "a time cannot be more than " + std::to_string(static_cast<int>(kMaxSeconds)) + " seconds";
    return "";
}

}  // namespace

bool decodeHex(std::string_view hex, std::vector<uint8_t>& bytes) {
    bytes.clear();
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    int high = -1;
    for (char c : hex) {
        if (isBlank(c)) continue;
        const int d = digit(c);
        if (d < 0) return false;
        if (high < 0) {
            high = d;
        } else {
            bytes.push_back(static_cast<uint8_t>(high * 16 + d));
            high = -1;
        }
    }
    return high < 0 && !bytes.empty();
}

std::optional<Command> parseCommandLine(std::string_view rawLine, int lineNumber, std::string& error) {
    error.clear();
    std::string_view line = stripComment(rawLine);
    if (line.empty()) return std::nullopt;

    std::string_view rest;
    const std::string name(firstWord(line, rest));
    Command command;
    command.line = lineNumber;
    auto fail = [&](const std::string& why) -> std::optional<Command> {
        error = why;
        return std::nullopt;
    };

    // Commands whose argument is the rest of the line.
    struct TextCommand {
        const char* name;
        CommandKind kind;
        const char* argument;
    };
    static const TextCommand kTextCommands[] = {
        {"find", CommandKind::Find, "NAME"},
        {"tapnode", CommandKind::TapNode, "NAME"},
        {"expect", CommandKind::Expect, "TEXT"},
        {"expectline", CommandKind::ExpectLine, "TEXT"},
        {"shot", CommandKind::Shot, "FILE"},
    };
    for (const TextCommand& t : kTextCommands) {
        if (name != t.name) continue;
        if (rest.empty()) return fail(name + " needs a " + t.argument);
        command.kind = t.kind;
        command.text = std::string(rest);
        return command;
    }

    if (name == "progress") {
        if (rest.empty()) return fail("progress needs the savedata as HEX");
        if (!decodeHex(rest, command.bytes)) {
            return fail("progress needs whole bytes of hexadecimal digits (as save prints them)");
        }
        command.kind = CommandKind::Progress;
        return command;
    }

    // Commands of fixed words.
    std::vector<std::string_view> args = words(rest);

    if (name == "dragnode") {
        // NAME X Y [S]: the numbers are taken from the end, three when the last three are numbers and
        // a name is left before them, else two.
        constexpr const char* kUsage = "dragnode NAME X Y [S]";
        auto allNumbers = [&](size_t from) {
            double ignored;
            for (size_t i = from; i < args.size(); ++i) {
                if (!readNumber(args[i], ignored)) return false;
            }
            return true;
        };
        size_t numbers = args.size() >= 4 && allNumbers(args.size() - 3) ? 3 : 2;
        if (args.size() < numbers + 1) return fail(std::string("usage: ") + kUsage);
        const size_t first = args.size() - numbers;
        for (size_t i = first; i < args.size(); ++i) {
            if (!readNumber(args[i], command.numbers[i - first])) {
                // Appended, not "literal" + string: GCC 12 at -O3 reports a false -Wrestrict on that form.
                return fail(std::string("'").append(args[i]) + "' is not a number (" + kUsage + ")");
            }
        }
        if (numbers == 2) command.numbers[2] = kDefaultDragSeconds;
        if (std::string why = timeProblem(command.numbers[2]); !why.empty()) return fail(why + " (" + kUsage + ")");
        // The name as written, inner blanks included: from its first word to the end of its last.
        const std::string_view lastNameWord = args[first - 1];
        const size_t end = static_cast<size_t>(lastNameWord.data() - rest.data()) + lastNameWord.size();
        command.kind = CommandKind::DragNode;
        command.text = std::string(rest.substr(0, end));
        return command;
    }
    struct PlainCommand {
        const char* name;
        CommandKind kind;
    };
    static const PlainCommand kPlainCommands[] = {
        {"background", CommandKind::Background}, {"foreground", CommandKind::Foreground},
        {"scene", CommandKind::Scene},           {"dump", CommandKind::Dump},
        {"save", CommandKind::Save},             {"sounds", CommandKind::Sounds},
    };
    for (const PlainCommand& p : kPlainCommands) {
        if (name != p.name) continue;
        if (!args.empty()) return fail(name + " takes no arguments");
        command.kind = p.kind;
        return command;
    }

    if (name == "key") {
        if (args.size() == 1 && args[0] == "back") {
            command.kind = CommandKind::KeyBack;
            return command;
        }
        if (args.size() == 1 && args[0] == "menu") {
            command.kind = CommandKind::KeyMenu;
            return command;
        }
        return fail("key needs back or menu");
    }

    // Commands of numbers.
    struct NumberCommand {
        const char* name;
        CommandKind kind;
        size_t required;
        size_t optional;
        const char* usage;
    };
    static const NumberCommand kNumberCommands[] = {
        {"wait", CommandKind::Wait, 1, 0, "wait S"},
        {"tap", CommandKind::Tap, 2, 0, "tap X Y"},
        {"down", CommandKind::Down, 2, 0, "down X Y"},
        {"move", CommandKind::Move, 2, 0, "move X Y"},
        {"up", CommandKind::Up, 2, 0, "up X Y"},
        {"drag", CommandKind::Drag, 4, 1, "drag X1 Y1 X2 Y2 [S]"},
    };
    for (const NumberCommand& n : kNumberCommands) {
        if (name != n.name) continue;
        if (args.size() < n.required || args.size() > n.required + n.optional) {
            return fail(std::string("usage: ") + n.usage);
        }
        command.kind = n.kind;
        if (n.kind == CommandKind::Drag) command.numbers[4] = kDefaultDragSeconds;
        for (size_t i = 0; i < args.size(); ++i) {
            if (!readNumber(args[i], command.numbers[i])) {
                return fail("'" + std::string(args[i]) + "' is not a number (" + n.usage + ")");
            }
        }
        const double seconds = n.kind == CommandKind::Wait ? command.numbers[0]
                               : n.kind == CommandKind::Drag ? command.numbers[4]
                                                             : 0.0;
        if (std::string why = timeProblem(seconds); !why.empty()) return fail(why + " (" + n.usage + ")");
        return command;
    }

    return fail("unknown command '" + name + "'");
}

}  // namespace sim
