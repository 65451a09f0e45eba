#include "platform/linux/DesktopBridge.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/base/Log.h"

#ifndef ZG_PACKAGE_NAME
#define ZG_PACKAGE_NAME "org.zigarden.ZiGarden"
#endif
#ifndef ZG_VERSION
#define ZG_VERSION "1.0"
#endif

extern char** environ;

namespace stage {

namespace {

bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

DesktopBridge::DesktopBridge() : DesktopBridge(ZG_PACKAGE_NAME, ZG_VERSION) {}

DesktopBridge::DesktopBridge(std::string package, std::string version)
    : package_(std::move(package)), version_(std::move(version)) {}

std::optional<std::vector<std::string>> DesktopBridge::browserCommand(const std::string& text) {
    size_t rest = 0;
    if (startsWithNoCase(text, "http://")) rest = 7;
    else if (startsWithNoCase(text, "https://")) rest = 8;
    else return std::nullopt;
    // A host must follow the scheme; the address is one token of printable ASCII (a real address
    // escapes everything else), so nothing in it can be read as a second argument or an option.
    if (rest >= text.size() || text[rest] == '/' || text.size() > 4096) return std::nullopt;
    for (unsigned char c : text)
        if (c <= 0x20 || c >= 0x7f) return std::nullopt;
    return std::vector<std::string>{"xdg-open", text};
}

bool DesktopBridge::anyInterfaceUp(const std::string& sysClassNet) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::directory_iterator it(sysClassNet, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename() == "lo") continue;
        std::ifstream in(it->path() / "operstate");
        std::string state;
        if (in >> state && state == "up") return true;
    }
    return false;
}

bool DesktopBridge::openApp(const std::string& package) {
    log("DesktopBridge: openApp %s: no phone apps on the desktop", package.c_str());
    return true;
}

bool DesktopBridge::openUrl(const std::string& text) {
    std::optional<std::vector<std::string>> command = browserCommand(text);
    if (!command) {
        log("DesktopBridge: openUrl refused \"%s\": not an http or https address", text.c_str());
        return true;
    }
    std::vector<char*> argv;
    for (std::string& a : *command) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (status != 0) {
        log("DesktopBridge: openUrl: xdg-open does not start (error %d)", status);
        return true;
    }
    // xdg-open returns once the browser has the address; a waiting thread reaps it so that no zombie
    // is left, without touching the process's SIGCHLD handling.
    std::thread([pid] {
        int ignored = 0;
        waitpid(pid, &ignored, 0);
    }).detach();
    return true;
}

std::optional<std::string> DesktopBridge::isWifiConnected() { return anyInterfaceUp() ? "true" : "false"; }

std::optional<std::string> DesktopBridge::isAppExist(const std::string&) { return std::string("0"); }

std::optional<std::string> DesktopBridge::getPackage() { return package_; }

std::optional<std::string> DesktopBridge::getVersion() { return version_; }

}  // namespace stage
