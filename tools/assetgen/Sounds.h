// Sound recipes: Mandarin voices spoken by espeak-ng from tone pinyin, gentle synthesised tones, and sound.xml.
//
//   voice FILE dir=DIR [name=REGISTRY[,REGISTRY...]] text="..." [speed=150] [pitch=55]
//   tone FILE dir=DIR [name=REGISTRY[,REGISTRY...]] [bpm=60] [rate=22050] [gain=1]
//     track notes="C5/0.5 E5/0.5 r/0.25 G4>C5/1" [wave=sine] [gain=0.3] [attack=0.005] [release=0.04] [decay=0]
//   end
// FILE is the name the game plays (it may hold a folder); the file is written to DIR/FILE, DIR being
// "" (the root) or one of the resource search paths. A name ending in ".mp3" is encoded with lame; ".wav"
// and ".WAV" stay 16-bit mono WAV. With name=, the sound gets a sound.xml entry whose delay is the
// length of the written sound; a comma list gives one entry per name, all for the same file (two
// registry names that speak the same line share one file). A voice's text is spelled as tone pinyin
// first (Pinyin.h; `reading` lines in the same files are for that) and the pinyin is what espeak-ng
// reads; every voice is then brought to one loudness with headroom below full scale.
// Depends on Process.h for espeak-ng and lame; synthesis and levels are our own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetgen/RecipeText.h"

namespace assetgen {

struct Note {
    double from = 0, to = 0;  // Hz; 0 for a rest
    double beats = 0;
};

struct Track {
    std::string wave = "sine";  // sine triangle square bell noise
    double gain = 0.3;
    double attack = 0.005;   // seconds
    double release = 0.04;   // seconds, at the end of each note
    double decay = 0;        // seconds of exponential decay per note; 0 keeps the level
    std::vector<Note> notes;
};

struct SoundRecipe {
    enum class Kind { Voice, Tone };
    Kind kind = Kind::Tone;
    std::string file;          // the name the game plays
    std::string dir;           // where it lives under Resources/
    std::vector<std::string> registryNames;  // sound.xml names, in the recipe's order; none for none
    std::string text;          // voice
    std::string pinyin;        // voice: the text as tone pinyin, filled in before speaking (Pinyin.h)
    int speed = 150, pitch = 55;
    double restAfter = 0;      // voice: seconds of silence after the words (a looped voice breathes)
    double bpm = 60, gain = 1;
    int rate = 22050;
    std::vector<Track> tracks;
    RecipeLine where;

    std::string outputPath() const { return dir.empty() ? file : dir + "/" + file; }
    bool isMp3() const;
};

struct Pcm {
    int rate = 22050;
    std::vector<int16_t> samples;  // mono
    double seconds() const { return rate > 0 ? static_cast<double>(samples.size()) / rate : 0; }
};

struct SoundOutput {
    std::string path;   // relative to Resources/
    std::string bytes;
    double seconds = 0; // length of the sound as written
};

// Reads voice, tone and track lines (and skips `reading` lines, see Pinyin.h); `searchPaths` are the
// folders a sound may live in.
std::vector<SoundRecipe> parseSoundRecipes(const std::vector<RecipeBlock>& blocks,
                                           const std::vector<std::string>& searchPaths);

// Parses a note such as "C5/0.5", "440/1", "G4>C5/2" or "r/0.25".
Note parseNote(const std::string& text, const RecipeLine& where);
double noteFrequency(const std::string& name, const RecipeLine& where);

// The samples of a tone recipe.
Pcm synthesise(const SoundRecipe& recipe);
// Speaks a voice recipe's pinyin with espeak-ng (the Mandarin voice cmn, in its variant that reads Latin
// as pinyin) using scratch files at scratchPrefix; fails when the text would not be read as Mandarin.
// Trims the silence around the words and normalises the level (normaliseVoice).
Pcm speak(const SoundRecipe& recipe, const std::string& scratchPrefix);
// What espeak-ng makes of a pinyin text: its phoneme mnemonics (espeak-ng -x), one clause a line.
std::string espeakPhonemes(const std::string& pinyin, const SoundRecipe& voice, const std::string& scratchPrefix);

// --- Levels ----------------------------------------------------------------------------------------
// Every voice is brought to kVoiceLoudnessDb, unless that would lift its highest sample above
// kVoicePeakDb: then the peak decides (and the voice is a little quieter). Both in dB of full scale.
// The peak keeps half a decibel more room than the -1 dBFS promised for the files, for the encoder's
// small overshoot.
inline constexpr double kVoiceLoudnessDb = -20.0;
inline constexpr double kVoicePeakDb = -1.5;
// Loudness as heard, for speech: the mean power of the 50 ms blocks that carry sound (blocks below
// -60 dBFS are silence; of the rest, blocks 10 dB below their mean are pauses and breaths), in dBFS
// (a full-scale sine is -3 dB). -100 for silence.
double gatedLoudnessDb(const std::vector<int16_t>& samples, int rate);
// The highest sample, in dBFS; -100 for silence.
double peakDb(const std::vector<int16_t>& samples);
// Scales the samples to the loudness above within the peak limit.
void normaliseVoice(Pcm& pcm);
// The file bytes of a sound: WAV as is, or MP3 through lame (fixed options, so the same bytes every run).
SoundOutput encodeSound(const SoundRecipe& recipe, const Pcm& pcm, const std::string& scratchPrefix);

// 16-bit PCM WAV bytes with our own header, and the reverse (mono 16-bit only).
std::string wavBytes(const Pcm& pcm);
Pcm parseWav(const std::string& bytes, const std::string& what);

// sound.xml: one <sound name path delay/> per registry name, in the given order.
std::string soundXml(const std::vector<SoundRecipe>& recipes, const std::vector<SoundOutput>& outputs);

}  // namespace assetgen
