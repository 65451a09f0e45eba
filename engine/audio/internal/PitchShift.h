// Pitch for sound effects, done by resampling: the device mixer has no pitch control of its own.
//
// A sound played at pitch p is its samples read p times as fast: p = 2 is an octave up and lasts half
// as long. We get that by treating the decoded samples as if they had been recorded at p times the
// device rate and converting them back to the device rate, which yields length / p samples. The result
// is a new buffer in the same format; the caller caches it per pitch.
// Depends on SDL2's audio stream converter only.
#pragma once
#ifdef STAGE_PUBLIC_HEADERS_ONLY
#error "an engine-internal header (engine/<module>/internal/): the game includes public engine headers only"
#endif

#include <SDL2/SDL_audio.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace stage {

// Lowest and highest pitch we resample to; requests outside are clamped.
inline constexpr float MIN_EFFECT_PITCH = 0.25f;
inline constexpr float MAX_EFFECT_PITCH = 4.0f;

// Resamples interleaved samples (`format`, `channels`, `frequency` Hz) to sound `pitch` times higher.
// Returns an empty buffer when SDL cannot convert (logged).
std::vector<uint8_t> resampleForPitch(const uint8_t* samples, size_t byteLength, SDL_AudioFormat format,
                                      int channels, int frequency, float pitch);

}  // namespace stage
