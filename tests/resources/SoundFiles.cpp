// Decoding the generated sounds (see SoundFiles.h).
#include "tests/resources/SoundFiles.h"

#include <mpg123.h>

#include <filesystem>

#include "tests/resources/ResourceFiles.h"
#include "tools/assetgen/Generator.h"
#include "tools/assetgen/RecipeText.h"
#include "tools/assetgen/Sounds.h"

namespace restest {

namespace {

// Little-endian, whatever the host's byte order: 44 AC 00 00 gives 44100. The step through
// unsigned char keeps bytes of 0x80 and above from sign-extending over the higher ones. The caller
// makes sure that four bytes exist at `at`.
uint32_t le32(const std::string& s, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(s[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24;
}
uint16_t le16(const std::string& s, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8);
}

// Appends to `out`, so decodeMp3 can call it block after block. The sum is an int because two
// samples can exceed 16 bits: 30000 and 20000 add up to 50000 and average 25000.
void averageChannels(const int16_t* interleaved, size_t frames, int channels, std::vector<int16_t>& out) {
    for (size_t f = 0; f < frames; ++f) {
        int sum = 0;
        for (int c = 0; c < channels; ++c) sum += interleaved[f * channels + c];
        out.push_back(static_cast<int16_t>(sum / channels));
    }
}

// A PCM WAV file from its chunks: 16-bit samples only.
std::optional<DecodedSound> decodeWav(const std::string& bytes) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return std::nullopt;
    DecodedSound sound;
    int channels = 0;
    // Walks the chunks after the 12-byte header, each an id, a 32-bit size and a body. Unknown
    // chunks are skipped by their size.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const uint32_t size = le32(bytes, at + 4);
        if (id == "fmt " && at + 8 + 16 <= bytes.size()) {
            // Offsets count from the chunk's start: 8 is the format tag (1 for PCM), 10 the
            // channels, 12 the rate and 22 the bits per sample.
            if (le16(bytes, at + 8) != 1 || le16(bytes, at + 22) != 16) return std::nullopt;
            channels = le16(bytes, at + 10);
            sound.rate = static_cast<int>(le32(bytes, at + 12));
        } else if (id == "data") {
            // The samples cannot be read without the channel count and rate, so a data chunk ahead
            // of the format chunk gives nothing.
            if (channels <= 0 || sound.rate <= 0) return std::nullopt;
            // A data chunk that claims more than the file holds is cut to the bytes present.
            const size_t avail = std::min<size_t>(size, bytes.size() - at - 8);
            std::vector<int16_t> interleaved(avail / 2);
            for (size_t i = 0; i < interleaved.size(); ++i) interleaved[i] = static_cast<int16_t>(le16(bytes, at + 8 + 2 * i));
            // The division drops an incomplete last frame: 7 stereo samples make 3 frames.
            averageChannels(interleaved.data(), interleaved.size() / static_cast<size_t>(channels), channels, sound.samples);
            return sound;
        }
        // Chunk bodies are padded to an even length and the size leaves the pad byte out, so a
        // body of 5 bytes moves on by 14.
        at += 8 + size + (size & 1);
    }
    return std::nullopt;
}

// Every frame of an MP3 file, as 16-bit samples.
std::optional<DecodedSound> decodeMp3(const std::string& path) {
    // The library is initialised on the first call only, and later calls reuse the outcome.
    static const bool initialised = mpg123_init() == MPG123_OK;
    if (!initialised) return std::nullopt;
    int err = 0;
    mpg123_handle* h = mpg123_new(nullptr, &err);
    if (!h) return std::nullopt;
    std::optional<DecodedSound> result;
    // Clears the accepted output formats, then allows just signed 16-bit at each rate the library
    // supports. The int16_t buffer below depends on that encoding.
    mpg123_format_none(h);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(h, path.c_str()) == MPG123_OK) {
        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_getformat(h, &rate, &channels, &encoding) == MPG123_OK && rate > 0 && channels > 0) {
            DecodedSound sound;
            sound.rate = static_cast<int>(rate);
            std::vector<int16_t> buffer(8192);
            size_t done = 0;
            int rc;
            do {
                // Sizes here are in bytes, hence the doubling; `done` is in bytes too, so 4608 of
                // them in stereo are 1152 frames.
                rc = mpg123_read(h, reinterpret_cast<unsigned char*>(buffer.data()), buffer.size() * 2, &done);
                averageChannels(buffer.data(), done / 2 / static_cast<size_t>(channels), channels, sound.samples);
            } while (rc == MPG123_OK || rc == MPG123_NEW_FORMAT);
            // Only a decode that reached the end counts; an error midway discards the samples
            // gathered so far.
            if (rc == MPG123_DONE) result = std::move(sound);
        }
        mpg123_close(h);
    }
    mpg123_delete(h);
    return result;
}

// The length test comes first because the subtraction would wrap round for a string shorter than
// the suffix.
bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

// Anything not ending in exactly ".mp3" is read as WAV. A missing file arrives there as empty
// bytes and fails the header check.
std::optional<DecodedSound> decodeSound(const std::string& path) {
    if (endsWith(path, ".mp3")) return decodeMp3(path);
    return decodeWav(readFile(path));
}

// Goes through the .snd files directly in the folder, not its subfolders, and throws if the folder
// cannot be opened.
std::set<std::string> voiceFiles() {
    namespace fs = std::filesystem;
    std::set<std::string> out;
    const fs::path dir = fs::path(sourceRoot()) / "assets/sounds";
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".snd") continue;
        const std::string file = entry.path().string();
        const auto blocks = assetgen::groupBlocks(assetgen::readRecipeLines(assetgen::readWholeFile(file), file), {"tone"});
        for (const assetgen::SoundRecipe& r : assetgen::parseSoundRecipes(blocks, assetgen::resourceSearchPaths())) {
            if (r.kind == assetgen::SoundRecipe::Kind::Voice) out.insert(r.outputPath());
        }
    }
    return out;
}

}  // namespace restest
