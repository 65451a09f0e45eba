// zigarden: the desktop game. The game supplies the application object (createApplication); the
// desktop host runs it in a window.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/host/Application.h"
#include "platform/linux/DesktopHost.h"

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
    // The application object lives until the process ends.
    stage::Application* app = stage::createApplication();
    if (!app) {
        std::fputs("zigarden: cannot start: the game made no application object\n", stderr);
        return 1;
    }
    return stage::runDesktop(*app, options);
}
