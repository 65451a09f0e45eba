// Fuzzes the reader of "save.xml" (the downloads-only-over-Wi-Fi switch): any text must be read
// without a crash or a read past it, and whatever switch it yields must come back the same from the
// file the game would write for it.
#include "Classes/TuiGuang.h"
#include "engine/base/Log.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    stage::setLogSink([](std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<bool> onlyWifi = TuiGuang::parseSaveData(std::string(reinterpret_cast<const char*>(data), size));
    if (onlyWifi && TuiGuang::parseSaveData(TuiGuang::saveDataText(*onlyWifi)) != onlyWifi) std::abort();
    return 0;
}
