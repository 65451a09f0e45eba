// Fuzzes the loading scene's reader of scene XML files (the sprite-sheet list of a scene): any text
// must be read without a crash or a read past it, and the list must never hold more than 10 names,
// with every slot past the count empty.
#include "Classes/Loading.h"
#include "engine/base/Log.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    stage::setLogSink([](std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Loading::ResourceNames names;
    names.fill("stale");
    const int count = Loading::readSceneResourceList(text, names);
    if (count < 0 || count > static_cast<int>(names.size())) std::abort();
    for (size_t i = static_cast<size_t>(count); i < names.size(); ++i) {
        if (!names[i].empty()) std::abort();
    }
    return 0;
}
