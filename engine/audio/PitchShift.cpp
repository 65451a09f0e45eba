#include "engine/audio/PitchShift.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace stage {

std::vector<uint8_t> resampleForPitch(const uint8_t* samples, size_t byteLength, SDL_AudioFormat format,
                                      int channels, int frequency, float pitch) {
    std::vector<uint8_t> out;
    if (byteLength == 0 || byteLength > static_cast<size_t>(INT_MAX)) return out;
    pitch = std::clamp(pitch, MIN_EFFECT_PITCH, MAX_EFFECT_PITCH);
    const int sourceRate = static_cast<int>(std::lround(frequency * static_cast<double>(pitch)));

    SDL_AudioStream* stream =
        SDL_NewAudioStream(format, static_cast<Uint8>(channels), sourceRate, format, static_cast<Uint8>(channels), frequency);
    if (!stream) {
        log("audio: cannot resample for pitch %.2f: %s", pitch, SDL_GetError());
        return out;
    }
    if (SDL_AudioStreamPut(stream, samples, static_cast<int>(byteLength)) == 0 && SDL_AudioStreamFlush(stream) == 0) {
        out.resize(static_cast<size_t>(SDL_AudioStreamAvailable(stream)));
        int got = out.empty() ? 0 : SDL_AudioStreamGet(stream, out.data(), static_cast<int>(out.size()));
        out.resize(got > 0 ? static_cast<size_t>(got) : 0);
    } else {
        log("audio: cannot resample for pitch %.2f: %s", pitch, SDL_GetError());
    }
    SDL_FreeAudioStream(stream);
    return out;
}

}  // namespace stage
