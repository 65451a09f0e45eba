// Fuzzes the text registry's reader of text.xml: any file must be read without a crash or a read past
// it, and every text request must come back with a string.
#include "Classes/KdText.h"
#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

namespace {
std::string resourceDir;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    stage::setLogSink([](std::string_view) {});
    char pattern[] = "/tmp/fuzz_game_textxml.XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    resourceDir = pattern;
    std::atexit([] { std::filesystem::remove_all(resourceDir); });
    stage::FileUtils::getInstance().setResourceRoot(resourceDir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        // A plain write: the atomic one flushes to the disk, which would make each input slow.
        std::ofstream file(resourceDir + "/text.xml", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!file) std::abort();
    }
    KdText::destroyInstance();
    KdText* texts = KdText::getInstance();
    (void)texts->getText(ERRORTEXT);
    std::string other = texts->getText(static_cast<TextName>(57));
    if (texts->getText(NULLTEXT) != other) std::abort();
    texts->debug();
    return 0;
}
