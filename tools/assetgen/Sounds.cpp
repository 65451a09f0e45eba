// Voices, tones and sound.xml (see Sounds.h).
#include "tools/assetgen/Sounds.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "tools/assetgen/Process.h"
#include "tools/assetgen/Sheets.h"

namespace assetgen {

namespace {

// Turns recipe blocks into sound recipes, recipes into mono 16-bit samples, and samples into file
// bytes and registry XML. A tone is computed from its tracks by synthesise; a voice is spoken by
// espeak-ng in speak, read back through parseWav, trimmed and levelled. Both then meet in
// encodeSound, which wraps the samples as WAV and, for .mp3 names, hands them to lame. A voice
// needs its pinyin filled in between parsing and speaking, and soundXml comes last because it
// writes the lengths encodeSound has recorded.
constexpr double kPi = 3.14159265358979323846;

// The size test must come first: for a name shorter than the suffix the subtraction would wrap
// round. The comparison minds case, so ".MP3" does not match ".mp3".
bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Writes the low byte first by shifting, so the result does not depend on the byte order of the
// machine: 0x1234 becomes 34 12.
void put16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>(v >> 8);
}
void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}
// Reads from the highest byte down. The cast to unsigned char matters because a plain char may be
// signed, and a byte of 0x80 or more would then fill the upper bits with ones. The caller must
// make sure four bytes exist at this position.
uint32_t get32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}
uint16_t get16(const std::string& s, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8));
}

// Phase counts whole cycles and only its fraction is used, so callers may let it grow without
// wrapping it. The triangle runs from -1 at 0 through 0 at 0.25 to 1 at 0.5 and back. Noise
// ignores the phase and advances the caller's state instead, which the other waves leave alone.
double waveSample(const std::string& wave, double phase, uint32_t* noiseState) {
    const double p = phase - std::floor(phase);
    if (wave == "sine") return std::sin(2 * kPi * p);
    if (wave == "triangle") return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
    if (wave == "square") {
        // A softened square: the first three odd harmonics, gentler on small speakers than a hard edge.
        return (std::sin(2 * kPi * p) + std::sin(6 * kPi * p) / 3 + std::sin(10 * kPi * p) / 5) * 0.8;
    }
    if (wave == "bell") {
        return std::sin(2 * kPi * p) * 0.7 + std::sin(4 * kPi * p) * 0.2 + std::sin(6 * kPi * p) * 0.1;
    }
    // noise: a fixed linear congruential sequence, so the same recipe gives the same samples.
    *noiseState = *noiseState * 1664525u + 1013904223u;
    // The upper 24 bits give a value from 0 up to but not including 1, which is then stretched to
    // -1 up to but not including 1.
    return static_cast<double>(*noiseState >> 8) / static_cast<double>(1u << 24) * 2 - 1;
}

}  // namespace

bool SoundRecipe::isMp3() const { return endsWith(file, ".mp3"); }

// A name that starts with a digit is taken as a frequency in Hz; otherwise it is a letter in
// either case, an optional # or b, and an octave. Equal temperament from A4 = 440 Hz does the
// rest.
double noteFrequency(const std::string& name, const RecipeLine& where) {
    if (name.empty()) where.fail("empty note");
    if (std::isdigit(static_cast<unsigned char>(name[0]))) return parseNumber(name, where);
    // Semitones above the C of the same octave. Octaves start at C, which is why A and B hold the
    // highest values although they come first.
    static const int semitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (letter < 'A' || letter > 'G') where.fail("note '" + name + "' must be like C4, F#5, Bb3 or a frequency");
    int s = semitone[letter - 'A'];
    size_t i = 1;
    // The accidental may carry the note past the octave's edge without special care: Cb4 gives -1
    // and lands on B3, B#3 gives 12 and lands on C4.
    if (i < name.size() && name[i] == '#') ++s, ++i;
    else if (i < name.size() && name[i] == 'b') --s, ++i;
    if (i >= name.size()) where.fail("note '" + name + "' needs an octave number");
    int octave = static_cast<int>(parseNumber(name.substr(i), where));
    // MIDI numbering, where C4 is 60 and A4 is 69. Bb3 is 12 * 4 + 10 = 58, eleven semitones below
    // A4, or about 233.1 Hz.
    int midi = 12 * (octave + 1) + s;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Splits at the last slash into pitch and length. A rest returns early with both frequencies still
// 0, which is how synthesise recognises it; a plain note gets the same start and end, so it is a
// glide that does not move.
Note parseNote(const std::string& text, const RecipeLine& where) {
    auto slash = text.rfind('/');
    if (slash == std::string::npos) where.fail("note '" + text + "' must be PITCH/BEATS");
    Note n;
    n.beats = parseNumber(text.substr(slash + 1), where);
    if (n.beats <= 0) where.fail("note '" + text + "' must last a positive number of beats");
    std::string pitch = text.substr(0, slash);
    if (pitch == "r") return n;
    auto glide = pitch.find('>');
    n.from = noteFrequency(pitch.substr(0, glide), where);
    n.to = glide == std::string::npos ? n.from : noteFrequency(pitch.substr(glide + 1), where);
    return n;
}

std::vector<SoundRecipe> parseSoundRecipes(const std::vector<RecipeBlock>& blocks,
                                           const std::vector<std::string>& searchPaths) {
    std::vector<SoundRecipe> out;
    for (const RecipeBlock& block : blocks) {
        const RecipeLine& h = block.header;
        if (h.keyword() == "reading") continue;  // the spelling's own lines (Pinyin.h)
        SoundRecipe r;
        r.where = h;
        auto bare = h.bareWords();
        if (bare.size() != 1) h.fail("'" + h.keyword() + "' takes one file name");
        r.file = bare[0];
        r.dir = h.getOr("dir", "");
        const std::string names = h.getOr("name", "");
        // Splits the comma list by hand so that an empty piece is an error: "a,b" gives two names,
        // while "a," fails on the piece after the comma. Without name= the loop does not run and
        // the sound gets no registry entry.
        for (size_t from = 0; !names.empty();) {
            const size_t comma = names.find(',', from);
            std::string one = names.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
            if (one.empty()) h.fail("name=" + names + " holds an empty registry name");
            r.registryNames.push_back(std::move(one));
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
        if (r.dir != "" && std::find(searchPaths.begin(), searchPaths.end(), r.dir) == searchPaths.end()) {
            h.fail("dir=" + r.dir + " is not one of the resource search paths");
        }
        if (!endsWith(r.file, ".mp3") && !endsWith(r.file, ".wav") && !endsWith(r.file, ".WAV")) {
            h.fail("'" + r.file + "' must end in .mp3, .wav or .WAV");
        }
        if (h.keyword() == "voice") {
            h.allowKeys({"dir", "name", "text", "speed", "pitch"});
            r.kind = SoundRecipe::Kind::Voice;
            r.text = h.require("text");
            r.speed = h.integer("speed", 150);
            r.pitch = h.integer("pitch", 55);
            if (r.speed < 80 || r.speed > 450) h.fail("speed= must be 80 to 450 words a minute");
            if (r.pitch < 0 || r.pitch > 99) h.fail("pitch= must be 0 to 99");
            if (!block.body.empty()) h.fail("a voice has no block");
        } else if (h.keyword() == "tone") {
            // The allowed keys differ by kind, so a tone with speed= or a voice with bpm= is
            // refused instead of having the key ignored.
            h.allowKeys({"dir", "name", "bpm", "rate", "gain"});
            r.kind = SoundRecipe::Kind::Tone;
            r.bpm = h.number("bpm", 60);
            r.rate = h.integer("rate", 22050);
            r.gain = h.number("gain", 1);
            // synthesise divides by bpm, so zero has to be stopped here.
            if (r.bpm <= 0) h.fail("bpm= must be positive");
            if (r.rate < 8000 || r.rate > 48000) h.fail("rate= must be 8000 to 48000");
            for (const RecipeLine& line : block.body) {
                if (line.keyword() != "track") line.fail("a tone holds 'track' lines");
                line.allowKeys({"notes", "wave", "gain", "attack", "release", "decay"});
                Track t;
                t.wave = line.getOr("wave", "sine");
                static const char* waves[] = {"sine", "triangle", "square", "bell", "noise"};
                if (std::none_of(std::begin(waves), std::end(waves), [&](const char* w) { return t.wave == w; })) {
                    line.fail("wave=" + t.wave + " must be sine, triangle, square, bell or noise");
                }
                t.gain = line.number("gain", 0.3);
                t.attack = line.number("attack", 0.005);
                t.release = line.number("release", 0.04);
                t.decay = line.number("decay", 0);
                std::string notes = line.require("notes");
                std::string cur;
                // Runs one step past the end so that the last note is finished by the same branch
                // as one followed by a space. Runs of spaces leave the current piece empty and add
                // nothing.
                for (size_t i = 0; i <= notes.size(); ++i) {
                    if (i == notes.size() || notes[i] == ' ') {
                        if (!cur.empty()) t.notes.push_back(parseNote(cur, line));
                        cur.clear();
                    } else {
                        cur += notes[i];
                    }
                }
                if (t.notes.empty()) line.fail("a track needs notes");
                r.tracks.push_back(std::move(t));
            }
            if (r.tracks.empty()) h.fail("a tone needs at least one track");
        } else {
            h.fail("expected 'voice' or 'tone', found '" + h.keyword() + "'");
        }
        out.push_back(std::move(r));
    }
    return out;
}

// Mixes all tracks from time 0 into one buffer of doubles and converts to 16 bits only at the end,
// so tracks may add up beyond full scale before the recipe's gain is applied.
Pcm synthesise(const SoundRecipe& recipe) {
    const double beat = 60.0 / recipe.bpm;
    const int rate = recipe.rate;
    size_t length = 0;
    // The longest track sets the length; shorter ones simply leave silence after their last note.
    // Rests count too, so a closing rest lengthens the sound.
    for (const Track& t : recipe.tracks) {
        double secs = 0;
        for (const Note& n : t.notes) secs += n.beats * beat;
        length = std::max(length, static_cast<size_t>(std::llround(secs * rate)));
    }
    std::vector<double> mix(length, 0.0);
    for (const Track& t : recipe.tracks) {
        size_t at = 0;
        uint32_t noise = 12345u;
        double low = 0;  // one-pole low-pass state for noise
        double start = 0;
        for (const Note& n : t.notes) {
            double end = start + n.beats * beat;
            // Both ends are rounded from the running time, not from each note's own length, so
            // rounding errors do not pile up and each note starts on the sample where the one
            // before it stopped. At 22050 Hz two notes of 0.25 s meet at sample 5513.
            size_t first = static_cast<size_t>(std::llround(start * rate));
            size_t last = std::min(length, static_cast<size_t>(std::llround(end * rate)));
            start = end;
            at = first;
            // A rest still has to move the start time forward, so this test comes after that step.
            if (n.from <= 0) continue;
            const size_t count = last - first;
            const double dur = static_cast<double>(count) / rate;
            double phase = 0;
            for (size_t k = 0; k < count; ++k) {
                double time = static_cast<double>(k) / rate;
                double u = dur > 0 ? time / dur : 0;
                // A glide moves linearly in Hz over the note, not in semitones: halfway from 400
                // to 800 it is at 600.
                double freq = n.from + (n.to - n.from) * u;
                double s;
                if (t.wave == "noise") {
                    // Noise through a low-pass whose corner is the note's frequency: a soft whoosh.
                    double white = waveSample("noise", 0, &noise);
                    // Smoothing factor of a one-pole filter: a 1000 Hz corner at 22050 Hz gives
                    // about 0.25, so each sample moves a quarter of the way to the new noise
                    // value. The filter and noise states live outside the note loop and carry on
                    // from note to note.
                    double alpha = 1 - std::exp(-2 * kPi * freq / rate);
                    low += alpha * (white - low);
                    s = low * 2.5;
                } else {
                    s = waveSample(t.wave, phase, &noise);
                    // Phase is summed sample by sample because the frequency may change; computing
                    // it as frequency times time would bend a glide's pitch wrongly.
                    phase += freq / rate;
                }
                double env = 1;
                if (t.attack > 0 && time < t.attack) env *= time / t.attack;
                // The release takes at most half the note, so a note of 0.05 s with a release of
                // 0.04 s fades over its last 0.025 s.
                double rel = std::min(t.release, dur / 2);
                if (rel > 0 && dur - time < rel) env *= (dur - time) / rel;
                if (t.decay > 0) env *= std::exp(-time / t.decay);
                mix[at + k] += s * env * t.gain;
            }
        }
    }
    Pcm pcm;
    pcm.rate = rate;
    pcm.samples.resize(length);
    for (size_t i = 0; i < length; ++i) {
        // Clamping keeps loud mixes from wrapping round in the 16-bit conversion; the scale of
        // 32767 keeps both extremes within range.
        double v = std::clamp(mix[i] * recipe.gain, -1.0, 1.0);
        pcm.samples[i] = static_cast<int16_t>(std::lround(v * 32767));
    }
    return pcm;
}

std::string wavBytes(const Pcm& pcm) {
    const uint32_t dataSize = static_cast<uint32_t>(pcm.samples.size() * 2);
    std::string out;
    out += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the fmt chunk and 8 for
    // the data header make 36, plus the samples.
    put32(out, 36 + dataSize);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, static_cast<uint32_t>(pcm.rate));
    // Bytes per second, then bytes per sample frame and bits per sample; all three follow from
    // mono 16-bit and must change together.
    put32(out, static_cast<uint32_t>(pcm.rate * 2));
    put16(out, 2);
    put16(out, 16);
    out += "data";
    put32(out, dataSize);
    for (int16_t s : pcm.samples) put16(out, static_cast<uint16_t>(s));
    return out;
}

// Walks the chunks after the 12-byte header, skipping unknown ones, and returns at the first data
// chunk. The fmt chunk must come before it, since it supplies the rate and proves the sample
// layout.
Pcm parseWav(const std::string& bytes, const std::string& what) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        throw AssetError(what + ": not a WAV file");
    }
    Pcm pcm;
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        std::string id = bytes.substr(at, 4);
        size_t size = get32(bytes, at + 4);
        size_t body = at + 8;
        // The size in the file may claim more than is there, so reading is limited to the bytes
        // present.
        size_t avail = std::min(size, bytes.size() - body);
        if (id == "fmt ") {
            if (avail < 16) throw AssetError(what + ": short fmt chunk");
            if (get16(bytes, body) != 1 || get16(bytes, body + 2) != 1 || get16(bytes, body + 14) != 16) {
                throw AssetError(what + ": only 16-bit mono PCM is handled");
            }
            pcm.rate = static_cast<int>(get32(bytes, body + 4));
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) throw AssetError(what + ": data before fmt");
            pcm.samples.resize(avail / 2);
            for (size_t i = 0; i < pcm.samples.size(); ++i) pcm.samples[i] = static_cast<int16_t>(get16(bytes, body + 2 * i));
            return pcm;
        }
        // Chunks are padded to an even length and the padding is not counted in their size: a
        // chunk of 5 bytes is followed by one extra byte.
        at = body + size + (size & 1);
    }
    throw AssetError(what + ": no data chunk");
}

namespace {

// Runs espeak-ng on a pinyin text with the voice's speed and pitch; the phonemes always go to
// "<prefix>.phonemes", the sound to wavPath unless it is empty. Returns the phonemes.
std::string runEspeak(const std::string& pinyin, const SoundRecipe& voice, const std::string& scratchPrefix,
                      const std::string& wavPath) {
    // The text goes through a file, never the command line, so nothing in it can act as an option.
    const std::string textPath = scratchPrefix + ".txt";
    writeWholeFile(textPath, pinyin);
    // The Mandarin voice in the variant that reads Latin letters as pinyin: the plain "cmn" voice turns
    // each character into pinyin with a tone digit and then reads the digit out in English ("ni three").
    // The pinyin comes spelled already (Pinyin.h), word by word, which espeak-ng's own reading of
    // characters is not (了不起 came out "le", 谢谢 with two full tones).
    const std::string phonemePath = scratchPrefix + ".phonemes";
    std::vector<std::string> argv = {"espeak-ng", "-v", "cmn-latn-pinyin", "-s", std::to_string(voice.speed), "-p",
                                     std::to_string(voice.pitch), "-x", "--phonout=" + phonemePath};
    if (wavPath.empty()) {
        argv.push_back("-q");
    } else {
        argv.insert(argv.end(), {"-w", wavPath});
    }
    argv.insert(argv.end(), {"-f", textPath});
    runProgram(argv, scratchPrefix + ".err");
    return readWholeFile(phonemePath);
}

}  // namespace

std::string espeakPhonemes(const std::string& pinyin, const SoundRecipe& voice, const std::string& scratchPrefix) {
    return runEspeak(pinyin, voice, scratchPrefix, "");
}

// Speaks, checks the phonemes, trims, levels and then adds the rest, in that order. The pinyin
// must already be there; this function does not derive it from the text.
Pcm speak(const SoundRecipe& recipe, const std::string& scratchPrefix) {
    if (recipe.pinyin.empty()) recipe.where.fail("the voice \"" + recipe.text + "\" has not been spelled as pinyin");
    const std::string wavPath = scratchPrefix + ".voice.wav";
    // The phonemes are written beside the sound so a text that would switch to another language (Latin
    // words, stray symbols) fails here instead of being spoken with an English accent.
    const std::string phonemes = runEspeak(recipe.pinyin, recipe, scratchPrefix, wavPath);
    auto open = phonemes.find('(');
    if (open != std::string::npos) {
        auto close = phonemes.find(')', open);
        recipe.where.fail("espeak-ng would not read all of \"" + recipe.text + "\" (" + recipe.pinyin +
                          ") as Mandarin (it switches to " +
                          phonemes.substr(open, close == std::string::npos ? 8 : close - open + 1) + ")");
    }
    Pcm pcm = parseWav(readWholeFile(wavPath), recipe.where.where() + "espeak-ng output");
    // Keep a breath of silence before and after the words, no more: the delay is the file's length and
    // the next step of the game waits for it.
    const int threshold = 300;
    size_t first = 0, last = pcm.samples.size();
    while (first < last && std::abs(pcm.samples[first]) < threshold) ++first;
    while (last > first && std::abs(pcm.samples[last - 1]) < threshold) --last;
    if (first >= last) recipe.where.fail("espeak-ng produced silence for \"" + recipe.text + "\"");
    // The margins are cut from what espeak-ng recorded, not made up, so they shrink when the
    // recording has less. At 22050 Hz they are 661 samples before and 3307 after.
    const size_t lead = static_cast<size_t>(pcm.rate * 0.03), tail = static_cast<size_t>(pcm.rate * 0.15);
    first = first > lead ? first - lead : 0;
    last = std::min(pcm.samples.size(), last + tail);
    pcm.samples = std::vector<int16_t>(pcm.samples.begin() + static_cast<long>(first),
                                       pcm.samples.begin() + static_cast<long>(last));
    normaliseVoice(pcm);
    // These zeros become part of the samples, so they count in the sound's length and in its
    // delay.
    pcm.samples.resize(pcm.samples.size() + static_cast<size_t>(pcm.rate * std::max(0.0, recipe.restAfter)), 0);
    return pcm;
}

double gatedLoudnessDb(const std::vector<int16_t>& samples, int rate) {
    const size_t block = std::max<size_t>(1, static_cast<size_t>(rate) / 20);
    std::vector<double> power;  // mean square of each whole block, full scale = 1
    // Only whole blocks are measured and a shorter remainder at the end is dropped, except when
    // the whole sound is shorter than one block: then that single short block is used.
    for (size_t at = 0; at + block <= samples.size() || (at == 0 && !samples.empty()); at += block) {
        const size_t end = std::min(samples.size(), at + block);
        double sum = 0;
        for (size_t i = at; i < end; ++i) {
            const double v = samples[i] / 32768.0;
            sum += v * v;
        }
        power.push_back(sum / static_cast<double>(end - at));
    }
    auto meanAbove = [&](double floor) {
        double sum = 0;
        size_t n = 0;
        for (double p : power) {
            if (p > floor) sum += p, ++n;
        }
        return n ? sum / static_cast<double>(n) : 0.0;
    };
    const double absolute = std::pow(10.0, -60.0 / 10);
    const double ungated = meanAbove(absolute);
    if (ungated <= 0) return -100;
    // Blocks of power 0.1 and 0.001 average 0.0505, so the floor is 0.00505 and only the first
    // counts: -10 dB. The loudest block is never below the mean, so at least one passes and the
    // logarithm gets a positive number.
    const double gated = meanAbove(std::max(absolute, ungated * std::pow(10.0, -10.0 / 10)));
    return 10 * std::log10(gated);
}

double peakDb(const std::vector<int16_t>& samples) {
    int peak = 0;
    for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak > 0 ? 20 * std::log10(peak / 32768.0) : -100;
}

void normaliseVoice(Pcm& pcm) {
    const double loudness = gatedLoudnessDb(pcm.samples, pcm.rate), peak = peakDb(pcm.samples);
    if (loudness <= -100 || peak <= -100) return;
    // The smaller gain wins, and it may be negative. A voice at -30 dB with a peak of -8 dB wants
    // 10 dB but may have only 6.5, so it is scaled by about 2.11 and ends at -23.5 dB.
    const double gainDb = std::min(kVoiceLoudnessDb - loudness, kVoicePeakDb - peak);
    const double gain = std::pow(10.0, gainDb / 20);
    for (int16_t& s : pcm.samples) {
        s = static_cast<int16_t>(std::clamp(std::lround(s * gain), -32767L, 32767L));
    }
}

SoundOutput encodeSound(const SoundRecipe& recipe, const Pcm& pcm, const std::string& scratchPrefix) {
    SoundOutput out;
    out.path = recipe.outputPath();
    // The length comes from the samples, not from the encoded bytes, so WAV and MP3 report it the
    // same way.
    out.seconds = pcm.seconds();
    std::string wav = wavBytes(pcm);
    if (!recipe.isMp3()) {
        out.bytes = std::move(wav);
        return out;
    }
    const std::string in = scratchPrefix + ".in.wav", mp3 = scratchPrefix + ".mp3";
    writeWholeFile(in, wav);
    // Mono, variable bit rate at quality 6 (about 40 kbit/s for a voice), no ReplayGain analysis, no ID3
    // tag, always the same options so the bytes are the same every run. Variable bit rate because then
    // lame writes its header frame with the encoder delay and padding: decoders (libmpg123, which the
    // audio engine uses) give back exactly the samples put in, so the length written to sound.xml is the
    // length heard. (At a constant bit rate this lame writes no such frame at 22 kHz mono, and a decoder
    // adds about 0.05 s.)
    runProgram({"lame", "--quiet", "--noreplaygain", "-m", "m", "-V", "6", in, mp3}, scratchPrefix + ".err");
    out.bytes = readWholeFile(mp3);
    return out;
}

// The two lists must run in parallel, with outputs[i] belonging to recipes[i]. The path is the
// name without its folder DIR, and a recipe without registry names writes nothing.
std::string soundXml(const std::vector<SoundRecipe>& recipes, const std::vector<SoundOutput>& outputs) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sounds>\n";
    for (size_t i = 0; i < recipes.size(); ++i) {
        char delay[32];
        std::snprintf(delay, sizeof delay, "%.3f", outputs[i].seconds);
        for (const std::string& name : recipes[i].registryNames) {
            out += "  <sound name=\"" + xmlEscape(name) + "\" path=\"" + xmlEscape(recipes[i].file) + "\" delay=\"" +
                   delay + "\"/>\n";
        }
    }
    out += "</sounds>\n";
    return out;
}

}  // namespace assetgen
