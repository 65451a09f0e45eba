// KdSound: the sound registry, which plays voices and named effects by registry name.
//
// sound.xml maps each name to a sound file and its length in seconds. A named play first stops every
// playing effect, so at most one registry sound is heard at a time, and hands back the entry with the
// engine's effect id; the caller times its next step with the record's `delay`. An unknown name plays
// the "ERRORSOUND" entry instead. When sound.xml has no "ERRORSOUND" either, the request is silent:
// effects are still stopped, nothing starts, and the record has delay 1.0 so the caller's next step
// still comes. The registry is filled once, on the first getInstance(), and never changes.
// Not here: background music (Game::playBgSound), unloading decoded effects (the loading scene).
// Depends on: engine/audio, GameXml (the registry file reader).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

// One registry entry, and the record every play request returns.
struct KdSoundData {
    std::string name;
    std::string path;      // sound file, resolved through the search paths
    uint32_t soundId = 0;  // returned records: the id of the effect just started; stored entries: 0
    float delay = 1.0f;    // seconds the caller should wait for the voice
};

// The names the code plays by number; each value plays the entry named as its enumerator. 77, 78 and
// values outside 0..98 play "ERRORSOUND".
#define KD_SOUND_NAMES(X) \
    X(KDNULLSOUND, 0) \
    X(ERRORSOUND, 1) \
    X(CHAMELEON_ZI1, 2) \
    X(CHAMELEON_ZI2, 3) \
    X(CHAMELEON_ZI3, 4) \
    X(CHAMELEON_ZI4, 5) \
    X(CHAMELEON_ZI5, 6) \
    X(CHAMELEON_ZI6, 7) \
    X(CHAMELEON1_BEGIN, 8) \
    X(CHAMELEON1_MENTOR, 9) \
    X(CHAMELEON1_MENTOR2, 10) \
    X(CHAMELEON1_MENTOR3, 11) \
    X(CHAMELEON1_MENTOR4, 12) \
    X(CHAMELEON1_LONG, 13) \
    X(CHAMELEON1_BOY, 14) \
    X(CHAMELEON1_RIGHT1, 15) \
    X(CHAMELEON1_RIGHT2, 16) \
    X(CHAMELEON1_RIGHT3, 17) \
    X(CHAMELEON1_ERROR1, 18) \
    X(CHAMELEON1_ERROR2, 19) \
    X(CHAMELEON1_ERROR3, 20) \
    X(CHAMELEON2_BOY, 21) \
    X(CHAMELEON2_BOY1, 22) \
    X(CHAMELEON2_BOY2, 23) \
    X(CHAMELEON2_BOY3, 24) \
    X(CHAMELEON2_BOY4, 25) \
    X(CHAMELEON2_BOY5, 26) \
    X(CHAMELEON2_BOY6, 27) \
    X(CHAMELEON2_MENTOR, 28) \
    X(CHAMELEON2_MENTOR1, 29) \
    X(CHAMELEON2_MENTOR2, 30) \
    X(CHAMELEON2_BO, 31) \
    X(CHAMELEON3_MENTOR1, 32) \
    X(CHAMELEON3_MENTOR2, 33) \
    X(CHAMELEON3_BOY1, 34) \
    X(CHAMELEON3_BOY2, 35) \
    X(CHAMELEON3_BOY3, 36) \
    X(CHAMELEON3_BOY4, 37) \
    X(DOCTOR1_BOY1, 38) \
    X(DOCTOR1_BOY2, 39) \
    X(DOCTOR1_BOY3, 40) \
    X(DOCTOR1_BOY4, 41) \
    X(DOCTOR1_MENTOR1, 42) \
    X(DOCTOR1_MENTOR2, 43) \
    X(DOCTOR1_PATIENT1, 44) \
    X(DOCTOR1_PATIENT2, 45) \
    X(DOCTOR1_PATIENT3, 46) \
    X(DOCTOR1_PATIENT4, 47) \
    X(DOCTOR1_PATIENT5, 48) \
    X(DOCTOR1_PATIENT6, 49) \
    X(DOCTOR2_BOY1, 50) \
    X(DOCTOR2_BOY2, 51) \
    X(DOCTOR2_MENTOR1, 52) \
    X(DOCTOR2_RIGHT1, 53) \
    X(DOCTOR2_RIGHT2, 54) \
    X(DOCTOR2_RIGHT3, 55) \
    X(DOCTOR3_BOY1, 56) \
    X(DOCTOR3_MENTOR1, 57) \
    X(DOCTOR3_MENTOR2, 58) \
    X(DOCTOR3_PATIENT1, 59) \
    X(DOCTOR3_PATIENT2, 60) \
    X(DOCTOR3_PATIENT3, 61) \
    X(DOCTOR3_PATIENT4, 62) \
    X(DOCTOR3_PATIENT5, 63) \
    X(DOCTOR3_PATIENT6, 64) \
    X(MOUSE1_MENTOR1, 65) \
    X(MOUSE1_MENTOR2, 66) \
    X(MOUSE2_MENTOR1, 67) \
    X(MOUSE2_MENTOR2, 68) \
    X(MOUSE3_MENTOR1, 69) \
    X(MOUSE3_MENTOR2, 70) \
    X(MOUSE_ZI1, 71) \
    X(MOUSE_ZI2, 72) \
    X(MOUSE_ZI3, 73) \
    X(MOUSE_ZI4, 74) \
    X(MOUSE_ZI5, 75) \
    X(MOUSE_ZI6, 76) \
    X(APPLE1_MENTOR1, 79) \
    X(APPLE1_MENTOR2, 80) \
    X(APPLE1_RIGHT1, 81) \
    X(APPLE1_RIGHT2, 82) \
    X(APPLE1_RIGHT3, 83) \
    X(APPLE1_RIGHT4, 84) \
    X(APPLE1_RIGHT5, 85) \
    X(APPLE1_ERROR1, 86) \
    X(APPLE1_ERROR2, 87) \
    X(APPLE1_ERROR3, 88) \
    X(APPLE1_ERROR4, 89) \
    X(APPLE1_ERROR5, 90) \
    X(APPLE2_BOY1, 91) \
    X(APPLE2_BOY2, 92) \
    X(APPLE2_MENTOR1, 93) \
    X(APPLE2_MENTOR2, 94) \
    X(APPLE3_BOY1, 95) \
    X(APPLE3_BOY2, 96) \
    X(APPLE3_MENTOR1, 97) \
    X(APPLE3_MENTOR2, 98)

enum KdSoundName : int {
#define KD_SOUND_ENUMERATOR(name, value) name = value,
    KD_SOUND_NAMES(KD_SOUND_ENUMERATOR)
#undef KD_SOUND_ENUMERATOR
};

class KdSound {
public:
    // The registry; the first call reads sound.xml.
    static KdSound* getInstance();
    // Tests only: drops the registry; the next getInstance() reads sound.xml again.
    static void destroyInstance();

    // Reads sound.xml into the registry; entries whose name is present already are ignored.
    void loadSoundData();

    // The registry name of a value ("ERRORSOUND" for 77, 78 and values outside the enumeration).
    static const char* getSoundName(KdSoundName value);

    KdSoundData playeSound(KdSoundName value);
    // Stops every effect, plays the named entry (or "ERRORSOUND") once and returns it with its id.
    KdSoundData playeSound(const char* name);

private:
    KdSound() = default;

    std::map<std::string, KdSoundData, std::less<>> sounds_;
    static std::unique_ptr<KdSound> instance_;
};
