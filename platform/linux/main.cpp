// zigarden: the desktop game. The game supplies the application object (createApplication); the
// desktop host runs it in a window.
// An installed game (bin/zigarden) takes its resources from the data directory of its own prefix,
// ../share/zigarden beside bin/, wherever the prefix is; otherwise (a build tree) the host finds the
// build's Resources folder. Progress stays in the XDG data directory either way.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/host/Application.h"
#include "platform/linux/DesktopHost.h"

namespace {

// <prefix>/share/zigarden for the executable <prefix>/bin/zigarden, "" when there is no such folder.
std::string installedResources() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "";
    const fs::path data = exe.parent_path().parent_path() / "share" / "zigarden";
    return fs::is_directory(data, ec) ? data.string() : "";
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(stage::desktopUsage(), stdout);
            return 0;
        }
    }
    stage::DesktopOptions options;
    // The game's name on the window, whatever the game calls its GL view.
    options.windowTitle = "字花园 Zi Garden";
    std::string error;
    if (!stage::parseDesktopArguments(argc, argv, options, error)) {
        std::fprintf(stderr, "zigarden: %s\n%s", error.c_str(), stage::desktopUsage());
        return 2;
    }
    if (options.resourceRoot.empty()) options.resourceRoot = installedResources();
    // The application object lives until the process ends.
    stage::Application* app = stage::createApplication();
    if (!app) {
        std::fputs("zigarden: cannot start: the game made no application object\n", stderr);
        return 1;
    }
    return stage::runDesktop(*app, options);
}
