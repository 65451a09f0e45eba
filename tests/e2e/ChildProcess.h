// A child process for the e2e tests: its stdout and stderr collected line by line on a thread, its
// waits bounded, and the process killed when the handle goes.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace e2e {

// A child process with its stdout and stderr in one pipe, read line by line on a thread.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv) {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        for (const std::string& e : extraEnv) env.push_back(e);
        std::vector<char*> envp, args;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        readFd_ = fds[0];
        reader_ = std::thread([this] { readLoop(); });
    }
    ~Child() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (reader_.joinable()) reader_.join();
        if (readFd_ >= 0) close(readFd_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Waits for an output line containing `text` after the line the previous waitFor matched.
    bool waitFor(const std::string& text, double seconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            {
                std::lock_guard lock(mutex_);
                for (size_t i = cursor_; i < lines_.size(); ++i)
                    if (lines_[i].find(text) != std::string::npos) {
                        cursor_ = i + 1;
                        return true;
                    }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // Waits for the process to end; its exit status, or nothing on time-out or a signal.
    std::optional<int> waitExit(double seconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                exited_ = true;
                // The pipe closes with the process: the reader has every line once it ends.
                if (reader_.joinable()) reader_.join();
                if (WIFEXITED(status)) return WEXITSTATUS(status);
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }
    std::string output() const {
        std::lock_guard lock(mutex_);
        std::string all;
        for (const std::string& l : lines_) all += l + "\n";
        return all;
    }

private:
    void readLoop() {
        std::string partial;
        char buf[4096];
        for (;;) {
            ssize_t n = read(readFd_, buf, sizeof buf);
            if (n <= 0) break;
            partial.append(buf, size_t(n));
            size_t nl;
            while ((nl = partial.find('\n')) != std::string::npos) {
                std::lock_guard lock(mutex_);
                lines_.push_back(partial.substr(0, nl));
                partial.erase(0, nl + 1);
            }
        }
        std::lock_guard lock(mutex_);
        if (!partial.empty()) lines_.push_back(partial);
    }

    pid_t pid_ = -1;
    bool exited_ = false;
    int readFd_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    size_t cursor_ = 0;
};

// Runs a command to its end (bounded), returns its exit status and output.
inline int run(const std::vector<std::string>& argv, const std::vector<std::string>& env, std::string* out = nullptr,
               double seconds = 10.0) {
    Child c(argv, env);
    if (!c.started()) return -1;
    std::optional<int> status = c.waitExit(seconds);
    if (out) *out = c.output();
    return status.value_or(-1);
}

}  // namespace e2e
