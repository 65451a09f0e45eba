// Helpers for the desktop window tests: a private Xvfb display, xdotool commands, and pixels read back
// from the X server (the child processes are ChildProcess.h's). Every wait is bounded.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/ChildProcess.h"

namespace desktop_test {

using Clock = std::chrono::steady_clock;
using e2e::Child;
using e2e::run;

inline std::string findProgram(const std::string& name) {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        std::string p = std::string(dir) + "/" + name;
        if (access(p.c_str(), X_OK) == 0) return p;
    }
    return "";
}

// An Xvfb server on a display number it picks itself (-displayfd), stopped with the object.
class VirtualDisplay {
public:
    explicit VirtualDisplay(const std::string& screen = "1280x720x24") {
        std::string xvfb = findProgram("Xvfb");
        if (xvfb.empty()) {
            error_ = "Xvfb is not installed (package xvfb)";
            return;
        }
        int fds[2];
        if (pipe(fds) != 0) return;
        std::string fd = std::to_string(fds[1]);
        std::vector<std::string> argv = {xvfb, "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, xvfb.c_str(), &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        // Xvfb writes its display number once it accepts connections.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        auto deadline = Clock::now() + std::chrono::seconds(15);
        while (Clock::now() < deadline && number.find('\n') == std::string::npos) {
            if (poll(&p, 1, 100) > 0) {
                char buf[32];
                ssize_t n = read(fds[0], buf, sizeof buf);
                if (n <= 0) break;
                number.append(buf, size_t(n));
            }
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos) {
            error_ = "Xvfb did not report a display within 15 s";
            return;
        }
        name_ = ":" + number.substr(0, number.find('\n'));
        // A window that goes away between a search and a read must fail the read, not the test run.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        display_ = XOpenDisplay(name_.c_str());
        if (!display_) error_ = "cannot connect to Xvfb at " + name_;
    }
    ~VirtualDisplay() {
        if (display_) XCloseDisplay(display_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            for (int i = 0; i < 100; ++i) {
                if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool ok() const { return display_ != nullptr; }
    const std::string& error() const { return error_; }
    const std::string& name() const { return name_; }
    std::string env() const { return "DISPLAY=" + name_; }

    // xdotool on this display.
    int xdotool(const std::vector<std::string>& args, std::string* out = nullptr) const {
        std::vector<std::string> argv = {findProgram("xdotool")};
        argv.insert(argv.end(), args.begin(), args.end());
        return run(argv, {env()}, out);
    }
    // The first window whose title contains `title`, waiting up to `seconds`; 0 when none.
    unsigned long findWindow(const std::string& title, double seconds) const {
        auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < deadline) {
            std::string out;
            if (xdotool({"search", "--onlyvisible", "--name", title}, &out) == 0 && !out.empty())
                return std::stoul(out.substr(0, out.find('\n')));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return 0;
    }
    // A window's title as xdotool reads it (UTF-8); "" when it cannot.
    std::string windowName(unsigned long window) const {
        std::string out;
        if (xdotool({"getwindowname", std::to_string(window)}, &out) != 0) return "";
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        return out;
    }
    // A window's pixel (x, y from its top-left) as r, g, b.
    bool pixel(unsigned long window, int x, int y, int rgb[3]) const {
        XSync(display_, False);
        XImage* image = XGetImage(display_, Window(window), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return false;
        unsigned long p = XGetPixel(image, 0, 0);
        auto channel = [&](unsigned long mask) {
            int shift = 0;
            while (mask && !(mask & 1)) {
                mask >>= 1;
                ++shift;
            }
            return int(((p >> shift) & mask) * 255 / (mask ? mask : 1));
        };
        rgb[0] = channel(image->red_mask);
        rgb[1] = channel(image->green_mask);
        rgb[2] = channel(image->blue_mask);
        XDestroyImage(image);
        return true;
    }
    bool windowSize(unsigned long window, int& w, int& h) const {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display_, Window(window), &a)) return false;
        w = a.width;
        h = a.height;
        return true;
    }

private:
    pid_t pid_ = -1;
    std::string name_;
    std::string error_;
    Display* display_ = nullptr;
};

}  // namespace desktop_test
