// zigarden-sim: the game without a window, driven by a script, on a virtual clock of 1/60 s frames.
//
//   zigarden-sim [--resources DIR] [--writable DIR] [--seed N] [--render] [--script FILE]
//                [--promotion-host HOST:PORT] [--installed PKG]... [--wifi on|off]
//
// The script comes from FILE, or from the standard input without --script. A script file is read
// and checked whole before anything runs, so a bad line anywhere stops it before the game starts; a
// script from the standard input runs line by line as it arrives (another program can drive the
// game and read the answers, since the output is flushed after every command).
// The game starts before the first command that is not `progress` (those write the savedata it reads
// as it starts, so they must come first; one after any other command is a bad script). From the
// standard input, the game therefore starts when that first command arrives.
// --resources defaults to the installed data directory of the executable's prefix (../share/zigarden
// beside bin/), else the generated Resources folder of the build the executable belongs to (Resources
// next to it, or one or two folders up); --writable defaults to a fresh temporary
// directory, removed at the end, so without it every run is the game's first run (a run that is killed
// cannot remove it: each run holds a lock on a file in its directory, and the next run removes the
// directories whose lock nobody holds any more). --seed seeds the
// game's random source (default 1: without it every run draws the same); the seed is printed first,
// as "seed: N". The game's log is printed with the prefix "log: ".
// --promotion-host sets the promotion service's host for the run (the build setting otherwise);
// --installed (once per package) and --wifi set what the headless host bridge answers.
// Exit status: 0 the script ran to its end, 1 an expect or tapnode failed, 2 a bad script or bad
// arguments. The commands are described in SimScript.h.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "tools/sim/SimRunner.h"
#include "tools/sim/SimScript.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: zigarden-sim [--resources DIR] [--writable DIR] [--seed N] [--render] [--script FILE]\n"
    "  --resources DIR  the generated resources (default: ../share/zigarden when installed, else the\n"
    "                   Resources folder of this build)\n"
    "  --writable DIR   the game's writable directory (default: a fresh temporary directory, so\n"
    "                   every run is a first run)\n"
    "  --seed N         seeds the game's random draws, 0 to 4294967295 (default: 1)\n"
    "  --render         draw every frame offscreen (needed by shot)\n"
    "  --script FILE    the script (default: the standard input)\n"
    "  --promotion-host HOST:PORT  the promotion service's host for this run (default: the build's)\n"
    "  --installed PKG  the host reports the app PKG as installed (repeatable)\n"
    "  --wifi on|off    the host reports Wi-Fi on or off (default: on)\n"
    "commands: progress HEX (before any other) | wait S | tap X Y | down X Y | move X Y | up X Y |\n"
    "  drag X1 Y1 X2 Y2 [S] | key back | key menu | background | foreground | scene | find NAME |\n"
    "  tapnode NAME | dragnode NAME X Y [S] | dump | save | sounds | expect TEXT | expectline TEXT |\n"
    "  shot FILE      (# starts a comment)\n";

struct Arguments {
    std::string resources;
    std::string writable;
    std::string script;
    uint32_t seed = sim::kDefaultSeed;
    bool render = false;
    bool help = false;
    std::optional<std::string> promotionHost;
    std::vector<std::string> installed;
    std::optional<bool> wifi;
};

// A seed: decimal digits only, within 32 bits.
bool readSeed(const std::string& text, uint32_t& seed) {
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (value > 0xFFFFFFFFull) return false;
    seed = static_cast<uint32_t>(value);
    return true;
}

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
        } else if (arg == "--seed") {
            std::string text;
            if (!value(text)) return false;
            if (!readSeed(text, args.seed)) {
                error = "--seed needs a whole number from 0 to 4294967295, not '" + text + "'";
                return false;
            }
        } else if (arg == "--render") {
            args.render = true;
        } else if (arg == "--promotion-host") {
            std::string host;
            if (!value(host)) return false;
            args.promotionHost = host;
        } else if (arg == "--installed") {
            std::string package;
            if (!value(package)) return false;
            args.installed.push_back(package);
        } else if (arg == "--wifi") {
            std::string state;
            if (!value(state)) return false;
            if (state != "on" && state != "off") {
                error = "--wifi needs on or off, not '" + state + "'";
                return false;
            }
            args.wifi = state == "on";
        } else if (arg == "--help" || arg == "-h") {
            args.help = true;
        } else {
            error = "unknown argument '" + arg + "'";
            return false;
        }
    }
    return true;
}

// The installed data directory (<prefix>/share/zigarden for <prefix>/bin/zigarden-sim), else the
// Resources folder of the build this executable belongs to (<build>/tools/sim/zigarden-sim).
std::string findResources() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "";
    fs::path dir = exe.parent_path();
    const fs::path installed = dir.parent_path() / "share" / "zigarden";
    if (fs::is_directory(installed, ec)) return installed.string();
    for (int up = 0; up < 3; ++up, dir = dir.parent_path()) {
        if (fs::is_directory(dir / "Resources", ec)) return (dir / "Resources").string();
    }
    return "";
}

// The temporary writable directories: <temp>/zigarden-sim.XXXXXX, each with the lock file of the run
// that uses it.
constexpr const char* kTemporaryPrefix = "zigarden-sim.";
constexpr const char* kLockName = ".zigarden-sim.lock";

// Removes the temporary directories of runs that ended without removing theirs (killed): those of
// this user whose lock file nobody holds. A run holds its lock for as long as it lives, and the system
// lets it go when the process dies, however it dies; a directory without a lock file (one being made
// this moment) is left alone.
void removeAbandonedTemporaryDirectories(const fs::path& temp) {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(temp, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kTemporaryPrefix, 0) != 0) continue;
        struct stat st;
        if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
        const int fd = ::open((entry.path() / kLockName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) fs::remove_all(entry.path(), ec);
        ::close(fd);
    }
}

// A fresh directory under the temporary directory, locked for this run (the lock lasts until the
// process ends), or "" when none can be made.
std::string makeTemporaryDirectory() {
    const fs::path temp = fs::temp_directory_path();
    removeAbandonedTemporaryDirectories(temp);
    std::string pattern = (temp / (std::string(kTemporaryPrefix) + "XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) return "";
    const fs::path dir(buffer.data());
    // Locked under another name, then renamed into place: a run cleaning up never finds the lock file
    // before it is held. The descriptor stays open (and the lock held) until the process ends.
    const fs::path unheld = dir / (std::string(kLockName) + ".new");
    const int fd = ::open(unheld.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    std::error_code ec;
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::rename(unheld.c_str(), (dir / kLockName).c_str()) != 0) {
        if (fd >= 0) ::close(fd);
        fs::remove_all(dir, ec);
        return "";
    }
    return dir.string();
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

// Reads the script's lines in order and hands each command on; the game starts before the first that
// is not `progress`. Checks that need the order (a progress too late or twice) are made here.
class ScriptReader {
public:
    ScriptReader(const Arguments& args, sim::SimOptions& options, std::string where)
        : args_(args), options_(options), where_(std::move(where)) {}

    // A command read from `line`; nullopt for a blank line, for a progress line (its savedata goes into
    // the options) or, with `status` set, for a bad line.
    std::optional<sim::Command> read(const std::string& line, int number, int& status) {
        status = sim::kExitOk;
        std::string error;
        std::optional<sim::Command> command = sim::parseCommandLine(line, number, error);
        if (!error.empty()) {
            status = badScript(where_, number, error);
            return std::nullopt;
        }
        if (!command) return std::nullopt;
        if (std::string why = check(*command); !why.empty()) {
            status = badScript(where_, number, why);
            return std::nullopt;
        }
        if (command->kind == sim::CommandKind::Progress) {
            options_.progress = std::move(command->bytes);
            return std::nullopt;
        }
        pastProgress_ = true;
        return command;
    }

private:
    std::string check(const sim::Command& command) const {
        if (command.kind == sim::CommandKind::Shot && !args_.render) return "shot needs --render";
        if (command.kind == sim::CommandKind::Progress) {
            if (pastProgress_) return "progress must come before every other command: the game reads the savedata as it starts";
            if (options_.progress) return "one progress per script";
        }
        return "";
    }

    const Arguments& args_;
    sim::SimOptions& options_;
    std::string where_;
    bool pastProgress_ = false;
};

int startRunner(sim::SimRunner& runner) {
    std::string error;
    if (!runner.start(error)) {
        std::fflush(stdout);
        std::fprintf(stderr, "zigarden-sim: cannot start: %s\n", error.c_str());
        return sim::kExitBadScript;
    }
    return sim::kExitOk;
}

int runScript(const Arguments& args, sim::SimOptions& options) {
    int status = sim::kExitOk;
    if (!args.script.empty()) {
        // A folder opens as a stream that reads nothing: the run would pass having run nothing.
        std::error_code ec;
        if (fs::is_directory(args.script, ec)) {
            std::fprintf(stderr, "zigarden-sim: the script %s is a folder\n", args.script.c_str());
            return sim::kExitBadScript;
        }
        std::ifstream in(args.script);
        if (!in) {
            std::fprintf(stderr, "zigarden-sim: cannot read the script %s\n", args.script.c_str());
            return sim::kExitBadScript;
        }
        ScriptReader reader(args, options, args.script);
        std::vector<sim::Command> commands;
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::optional<sim::Command> command = reader.read(line, number, status);
            if (status != sim::kExitOk) return status;
            if (command) commands.push_back(std::move(*command));
        }
        sim::SimRunner runner(options, stdout);
        if (status = startRunner(runner); status != sim::kExitOk) return status;
        return runAll(runner, commands);
    }

    // From the standard input: the runner starts when the first command that needs the game arrives
    // (or at the end of the input).
    ScriptReader reader(args, options, "stdin");
    std::optional<sim::SimRunner> runner;
    std::string line;
    for (int number = 1; std::getline(std::cin, line); ++number) {
        std::optional<sim::Command> command = reader.read(line, number, status);
        if (status != sim::kExitOk) return status;
        if (!command) continue;
        if (!runner) {
            runner.emplace(options, stdout);
            if (status = startRunner(*runner); status != sim::kExitOk) return status;
        }
        if (status = runner->run(*command); status != sim::kExitOk) return status;
    }
    if (!runner) {
        runner.emplace(options, stdout);
        return startRunner(*runner);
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
    options.seed = args.seed;
    options.promotionHost = args.promotionHost;
    options.installed = args.installed;
    options.wifi = args.wifi;
    options.resourceRoot = args.resources.empty() ? findResources() : args.resources;
    std::error_code ec;
    if (options.resourceRoot.empty() || !fs::is_directory(options.resourceRoot, ec)) {
        std::fprintf(stderr, "zigarden-sim: no resources folder %s(build the `resources` target, or pass --resources DIR)\n",
                     args.resources.empty() ? "installed or next to this build " : ("'" + args.resources + "' ").c_str());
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
