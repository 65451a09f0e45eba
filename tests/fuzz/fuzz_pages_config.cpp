// Fuzzes the character page's reader of config.xml (HelloWorld::parseConfigXml, which reads the
// strokes after it): any file must be read without a crash or a read past it, and the page read must
// keep within the records' capacities, with the slots past the counts left empty.
#include "Classes/HelloWorld.h"
#include "tests/fuzz/FuzzResources.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::useFreshResourceRoot("fuzz_pages_config");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::writeInputAs("config.xml", data, size);
    for (int page = 1; page <= 3; ++page) {
        HelloWorld::currentPage = page;
        config_page config;
        std::string version;
        (void)HelloWorld::parseConfigXml(page, config, version);
        if (config.page_zi_num < 0 || config.page_zi_num > config_page::kMaxZi) std::abort();
        for (int i = 0; i < config_page::kMaxZi; ++i) {
            const config_zi& zi = config.zi[i];
            if (zi.allstepnum < 0 || zi.allstepnum > config_zi::kMaxSteps || zi.zi_soruce_num < 0) std::abort();
            for (int s = zi.allstepnum; s < config_zi::kMaxSteps; ++s) {
                if (zi.step[s] != 0) std::abort();
            }
            for (int slot = config_zi::kFilledSlots; slot < config_zi::kAnimationSlots; ++slot) {
                if (!zi.ani[slot].ani_path.empty() || zi.ani[slot].ani_num != 0) std::abort();
            }
            if (i >= config.page_zi_num && !zi.end_voice.empty()) std::abort();
        }
    }
    return 0;
}
