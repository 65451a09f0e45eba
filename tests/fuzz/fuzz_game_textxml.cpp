// Fuzzes the text registry's reader of text.xml: any file must be read without a crash or a read past
// it, and every text request must come back with a string.
#include "Classes/KdText.h"
#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"
#include "tests/fuzz/FuzzResources.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::useFreshResourceRoot("fuzz_game_textxml");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::writeInputAs("text.xml", data, size);
    KdText::destroyInstance();
    KdText* texts = KdText::getInstance();
    (void)texts->getText(ERRORTEXT);
    std::string other = texts->getText(static_cast<TextName>(57));
    if (texts->getText(NULLTEXT) != other) std::abort();
    texts->debug();
    return 0;
}
