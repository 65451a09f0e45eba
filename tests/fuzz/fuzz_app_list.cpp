// Fuzzes the promotion service's app list reader: any text must be read without a crash or a read
// past it, and what it yields must hold together: one download per module title, per app and two
// per banner, in that order; every app's picture named after its package; a picture name from the
// list either refused or a plain name in the writable directory. Version tests on the listed
// versions stay a strict order (never both ways, never a version newer than itself).
#include "Classes/TuiGuang.h"
#include "engine/base/Log.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    stage::setLogSink([](std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TuiGuangData list;
    std::vector<AppData> downloads(2);
    const bool parsed = TuiGuang::parseAppList(std::string(reinterpret_cast<const char*>(data), size), list, downloads);
    if (!parsed && (!list.modules.empty() || !list.shows.empty() || !downloads.empty())) std::abort();

    size_t expected = 2 * list.shows.size();
    std::vector<const AppData*> apps;
    for (const ModuleData& module : list.modules) {
        expected += 1 + module.apps.size();
        for (const AppData& app : module.apps) {
            if (app.icon != app.package + ".png") std::abort();
            apps.push_back(&app);
        }
    }
    if (downloads.size() != expected) std::abort();
    size_t at = 0;
    for (size_t m = 0; m < list.modules.size(); ++m) {
        if (downloads[at++].icon != list.modules[m].image) std::abort();
        for (const AppData& app : list.modules[m].apps) {
            if (downloads[at].icon != app.icon || downloads[at].url != app.url) std::abort();
            ++at;
        }
    }
    for (const ShowData& show : list.shows) {
        if (downloads[at++].icon != show.image || downloads[at++].icon != show.image2) std::abort();
    }

    for (const AppData& download : downloads) {
        const std::string safe = TuiGuang::safeFileName(download.icon);
        if (safe.empty()) continue;
        if (safe.find('/') != std::string::npos || safe.find('\0') != std::string::npos || safe == ".." ||
            safe.size() > TuiGuang::kMaxFileNameBytes) {
            std::abort();
        }
    }
    for (size_t i = 0; i + 1 < apps.size() && i < 16; ++i) {
        const std::string& a = apps[i]->version;
        const std::string& b = apps[i + 1]->version;
        if (TuiGuang::isNewerVersion(a, a)) std::abort();
        if (TuiGuang::isNewerVersion(a, b) && TuiGuang::isNewerVersion(b, a)) std::abort();
    }
    return 0;
}
