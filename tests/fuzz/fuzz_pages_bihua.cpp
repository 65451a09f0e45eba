// Fuzzes the character page's reader of config_bihua.xml (HelloWorld::parseBiHua) for a full page of
// 13 characters: any file must be read without a crash or a read past it; the strokes read keep
// within the capacities, and every stroke is either traceable (2 to 25 points) or refused (0).
#include "Classes/HelloWorld.h"
#include "tests/fuzz/FuzzResources.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::useFreshResourceRoot("fuzz_pages_bihua");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::writeInputAs("config_bihua.xml", data, size);
    for (int page = 1; page <= 3; ++page) {
        HelloWorld::currentPage = page;
        config_page config;
        config.page_zi_num = config_page::kMaxZi;
        (void)HelloWorld::parseBiHua(page, config);
        for (const config_zi& zi : config.zi) {
            if (zi.stroke_count < 0 || zi.stroke_count > config_zi::kMaxStrokes) std::abort();
            for (int k = 0; k < config_zi::kMaxStrokes; ++k) {
                const BiHua& stroke = zi.strokes[k];
                if (stroke.count != 0 && (stroke.count < 2 || stroke.count > BiHua::kMaxPoints)) std::abort();
                if (k >= zi.stroke_count && (stroke.count != 0 || !stroke.sound.empty())) std::abort();
            }
        }
    }
    return 0;
}
