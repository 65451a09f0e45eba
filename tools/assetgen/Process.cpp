// External programs and scratch space (see Process.h).
#include "tools/assetgen/Process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "tools/assetgen/RecipeText.h"

// Runs a program to completion with its streams redirected, and provides a temporary directory
// that lives as long as its object. runProgram hands this environment to the child, waits for it,
// and turns a failed start, a non-zero exit or a signal into an AssetError.
extern char** environ;

namespace assetgen {

void runProgram(const std::vector<std::string>& argv, const std::string& stderrPath) {
    std::vector<char*> args;
    // The pointers borrow from argv, which outlives the spawn. argv must hold at least the program
    // name.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Reading from /dev/null gives the child an immediate end of input instead of a wait on the
    // terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        // posix_spawnp returns the error number, so rc is used here and not errno.
        throw AssetError("cannot start " + argv[0] + ": " + std::strerror(rc) + " (scripts/setup installs it)");
    }
    int status = 0;
    // A signal handler can interrupt the wait; retrying keeps the child from being left unreaped.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw AssetError("waiting for " + argv[0] + " failed: " + std::strerror(errno));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
    std::string err;
    // An unreadable stderr file must not hide the program's own failure, so err just stays empty.
    try {
        err = readWholeFile(stderrPath);
    } catch (const AssetError&) {
    }
    std::string what = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                         : "signal " + std::to_string(WTERMSIG(status));
    throw AssetError(argv[0] + " failed (" + what + "): " + err);
}

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "assetgen-XXXXXX").string();
    // mkdtemp overwrites the X's in place and needs a writable, NUL-terminated buffer.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw AssetError(std::string("cannot make a scratch directory: ") + std::strerror(errno));
    path_ = buf.data();
}

ScratchDir::~ScratchDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace assetgen
