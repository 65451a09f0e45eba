// The generated sounds as a listener gets them: WAV files read by their chunks, MP3 files decoded with
// libmpg123 (the decoder the audio engine plays them with), and which generated files are voices (the
// `voice` recipes under assets/sounds, read with the asset tool's own reader).
// Not here: what the numbers must be (the tests say that). Depends on libmpg123 and tools/assetgen.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace restest {

struct DecodedSound {
    int rate = 0;
    std::vector<int16_t> samples;  // mono (a stereo file's channels are averaged)
    double seconds() const { return rate > 0 ? static_cast<double>(samples.size()) / rate : 0; }
};

// The samples of a 16-bit PCM WAV or an MP3 file, by the file's extension; nothing when it cannot be read.
std::optional<DecodedSound> decodeSound(const std::string& path);

// The paths, relative to the resources root, of every sound a `voice` recipe makes ("sound/zi/guan1.mp3").
std::set<std::string> voiceFiles();

}  // namespace restest
