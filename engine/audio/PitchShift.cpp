// resampleForPitch(), by the method described in PitchShift.h. The pitch is clamped to the allowed
// range first. SDL's audio stream holds back the tail of its resampling filter even when flushed, so
// the input gets TAIL_PADDING_FRAMES of silence after it (0x80 for unsigned formats) and the output is
// cut to the length the source rate asks for, about frames / pitch. A buffer too large for SDL's int
// sizes, or a failed conversion (logged), gives an empty result.
#include "engine/audio/internal/PitchShift.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace stage {

namespace {
// More than the converter's filter ever holds back, at the largest rate ratio we allow.
constexpr size_t TAIL_PADDING_FRAMES = 4096;
}  // namespace

std::vector<uint8_t> resampleForPitch(const uint8_t* samples, size_t byteLength, SDL_AudioFormat format,
                                      int channels, int frequency, float pitch) {
    std::vector<uint8_t> out;
    const size_t frameBytes = static_cast<size_t>(SDL_AUDIO_BITSIZE(format) / 8) * static_cast<size_t>(channels);
    const size_t frames = frameBytes ? byteLength / frameBytes : 0;
    if (frames == 0 || frequency <= 0) return out;
    // SDL's converter holds back the tail of its resampling filter even when flushed, so the input gets
    // this much silence after it and the output is cut to the exact length.
    const size_t paddedBytes = (frames + TAIL_PADDING_FRAMES) * frameBytes;
    if (paddedBytes > static_cast<size_t>(INT_MAX)) return out;

    pitch = std::clamp(pitch, MIN_EFFECT_PITCH, MAX_EFFECT_PITCH);
    const int sourceRate = static_cast<int>(std::lround(frequency * static_cast<double>(pitch)));
    const size_t wantedBytes =
        static_cast<size_t>(std::llround(static_cast<double>(frames) * frequency / sourceRate)) * frameBytes;

    std::vector<uint8_t> padded(paddedBytes, SDL_AUDIO_ISSIGNED(format) ? 0x00 : 0x80);
    std::copy(samples, samples + frames * frameBytes, padded.begin());

    SDL_AudioStream* stream = SDL_NewAudioStream(format, static_cast<Uint8>(channels), sourceRate, format,
                                                 static_cast<Uint8>(channels), frequency);
    if (!stream) {
        log("audio: cannot resample for pitch %.2f: %s", pitch, SDL_GetError());
        return out;
    }
    if (SDL_AudioStreamPut(stream, padded.data(), static_cast<int>(padded.size())) == 0 &&
        SDL_AudioStreamFlush(stream) == 0) {
        out.resize(static_cast<size_t>(std::max(0, SDL_AudioStreamAvailable(stream))));
        const int got = out.empty() ? 0 : SDL_AudioStreamGet(stream, out.data(), static_cast<int>(out.size()));
        out.resize(std::min(got > 0 ? static_cast<size_t>(got) : 0, wantedBytes));
    } else {
        log("audio: cannot resample for pitch %.2f: %s", pitch, SDL_GetError());
    }
    SDL_FreeAudioStream(stream);
    return out;
}

}  // namespace stage
