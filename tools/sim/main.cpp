// zigarden-sim: the game without a window, driven by a script, on a virtual clock of 1/60 s frames.
//
//   zigarden-sim [--resources DIR] [--writable DIR] [--render] [--script FILE]
//
// The script comes from FILE, or from the standard input without --script. A script file is read
// and checked whole before anything runs, so a bad line anywhere stops it before the game starts; a
// script from the standard input runs line by line as it arrives (another program can drive the
// game and read the answers, since the output is flushed after every command).
// --resources defaults to the generated Resources folder of the build the executable belongs to
// (Resources next to it, or one or two folders up); --writable defaults to a fresh temporary
// directory, removed at the end. The game's log is printed with the prefix "log: ".
// Exit status: 0 the script ran to its end, 1 an expect or tapnode failed, 2 a bad script or bad
// arguments. The commands are described in SimScript.h.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "tools/sim/SimRunner.h"
#include "tools/sim/SimScript.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: zigarden-sim [--resources DIR] [--writable DIR] [--render] [--script FILE]\n"
    "  --resources DIR  the generated resources (default: the Resources folder of this build)\n"
    "  --writable DIR   the game's writable directory (default: a fresh temporary directory)\n"
    "  --render         draw every frame offscreen (needed by shot)\n"
    "  --script FILE    the script (default: the standard input)\n"
    "commands: wait S | tap X Y | down X Y | move X Y | up X Y | drag X1 Y1 X2 Y2 [S] | key back |\n"
    "  key menu | background | foreground | scene | find NAME | tapnode NAME | dump | save | sounds |\n"
    "  expect TEXT | shot FILE      (# starts a comment)\n";

struct Arguments {
    std::string resources;
    std::string writable;
    std::string script;
    bool render = false;
    bool help = false;
};

bool parseArguments(int argc, char** argv, Arguments& args, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            into = argv[++i];
            if (into.empty()) {
                error = arg + " needs a value";
                return false;
            }
            return true;
        };
        if (arg == "--resources") {
            if (!value(args.resources)) return false;
        } else if (arg == "--writable") {
            if (!value(args.writable)) return false;
        } else if (arg == "--script") {
            if (!value(args.script)) return false;
        } else if (arg == "--render") {
            args.render = true;
        } else if (arg == "--help" || arg == "-h") {
            args.help = true;
        } else {
            error = "unknown argument '" + arg + "'";
            return false;
        }
    }
    return true;
}

// The Resources folder of the build this executable belongs to (<build>/tools/sim/zigarden-sim).
std::string findBuildResources() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "";
    fs::path dir = exe.parent_path();
    for (int up = 0; up < 3; ++up, dir = dir.parent_path()) {
        if (fs::is_directory(dir / "Resources", ec)) return (dir / "Resources").string();
    }
    return "";
}

// A fresh directory under the temporary directory, or "" when none can be made.
std::string makeTemporaryDirectory() {
    std::string pattern = (fs::temp_directory_path() / "zigarden-sim.XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) return "";
    return std::string(buffer.data());
}

// Checks that can be made before a command runs; "" when it may run.
std::string checkCommand(const sim::Command& command, const Arguments& args) {
    if (command.kind == sim::CommandKind::Shot && !args.render) return "shot needs --render";
    return "";
}

int badScript(const std::string& where, int line, const std::string& why) {
    std::fprintf(stderr, "zigarden-sim: %s:%d: %s\n", where.c_str(), line, why.c_str());
    return sim::kExitBadScript;
}

// Runs the commands of a checked list; the exit status.
int runAll(sim::SimRunner& runner, const std::vector<sim::Command>& commands) {
    for (const sim::Command& command : commands) {
        if (int status = runner.run(command); status != sim::kExitOk) return status;
    }
    return sim::kExitOk;
}

int runScript(const Arguments& args, const sim::SimOptions& options) {
    std::vector<sim::Command> commands;
    if (!args.script.empty()) {
        std::ifstream in(args.script);
        if (!in) {
            std::fprintf(stderr, "zigarden-sim: cannot read the script %s\n", args.script.c_str());
            return sim::kExitBadScript;
        }
        std::string line, error;
        for (int number = 1; std::getline(in, line); ++number) {
            std::optional<sim::Command> command = sim::parseCommandLine(line, number, error);
            if (!error.empty()) return badScript(args.script, number, error);
            if (!command) continue;
            if (std::string why = checkCommand(*command, args); !why.empty()) return badScript(args.script, number, why);
            commands.push_back(std::move(*command));
        }
    }

    sim::SimRunner runner(options, stdout);
    std::string error;
    if (!runner.start(error)) {
        std::fflush(stdout);
        std::fprintf(stderr, "zigarden-sim: cannot start: %s\n", error.c_str());
        return sim::kExitBadScript;
    }
    if (!args.script.empty()) return runAll(runner, commands);

    std::string line, parseError;
    for (int number = 1; std::getline(std::cin, line); ++number) {
        std::optional<sim::Command> command = sim::parseCommandLine(line, number, parseError);
        if (!parseError.empty()) return badScript("stdin", number, parseError);
        if (!command) continue;
        if (std::string why = checkCommand(*command, args); !why.empty()) return badScript("stdin", number, why);
        if (int status = runner.run(*command); status != sim::kExitOk) return status;
    }
    return sim::kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    Arguments args;
    std::string error;
    if (!parseArguments(argc, argv, args, error)) {
        std::fprintf(stderr, "zigarden-sim: %s\n%s", error.c_str(), kUsage);
        return sim::kExitBadScript;
    }
    if (args.help) {
        std::fputs(kUsage, stdout);
        return sim::kExitOk;
    }

    sim::SimOptions options;
    options.render = args.render;
    options.resourceRoot = args.resources.empty() ? findBuildResources() : args.resources;
    std::error_code ec;
    if (options.resourceRoot.empty() || !fs::is_directory(options.resourceRoot, ec)) {
        std::fprintf(stderr, "zigarden-sim: no resources folder %s(build the `resources` target, or pass --resources DIR)\n",
                     args.resources.empty() ? "next to this build " : ("'" + args.resources + "' ").c_str());
        return sim::kExitBadScript;
    }

    std::string temporary;
    if (args.writable.empty()) {
        temporary = makeTemporaryDirectory();
        if (temporary.empty()) {
            std::fprintf(stderr, "zigarden-sim: cannot make a temporary writable directory\n");
            return sim::kExitBadScript;
        }
        options.writablePath = temporary;
    } else {
        fs::create_directories(args.writable, ec);
        if (!fs::is_directory(args.writable, ec)) {
            std::fprintf(stderr, "zigarden-sim: the writable directory '%s' cannot be made\n", args.writable.c_str());
            return sim::kExitBadScript;
        }
        options.writablePath = args.writable;
    }

    const int status = runScript(args, options);
    std::fflush(stdout);
    if (!temporary.empty()) fs::remove_all(temporary, ec);
    return status;
}
