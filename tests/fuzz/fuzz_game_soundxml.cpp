// Fuzzes the sound registry's reader of sound.xml and the play requests on what it read: any file
// must be read without a crash or a read past it, and every request must come back with a record
// (the entry, the ERRORSOUND entry, or the silent record) on the silent audio engine.
#include "Classes/KdSound.h"
#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"
#include "tests/fuzz/FuzzResources.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::useFreshResourceRoot("fuzz_game_soundxml");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::writeInputAs("sound.xml", data, size);
    KdSound::destroyInstance();
    KdSound* sounds = KdSound::getInstance();
    for (int value : {0, 1, 8, 71, 77, 98, 99}) {
        const char* requested = KdSound::getSoundName(static_cast<KdSoundName>(value));
        KdSoundData played = sounds->playeSound(static_cast<KdSoundName>(value));
        // The entry itself, the ERRORSOUND entry, or the silent record under the requested name.
        if (played.name != requested && played.name != "ERRORSOUND") std::abort();
    }
    sounds->playeSound("");
    return 0;
}
