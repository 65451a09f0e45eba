// Sound recipes: Mandarin voices spoken by espeak-ng (voice cmn, pinyin variant) and gentle synthesised tones, and sound.xml.
//
//   voice FILE dir=DIR [name=REGISTRY[,REGISTRY...]] text="..." [speed=150] [pitch=55]
//   tone FILE dir=DIR [name=REGISTRY[,REGISTRY...]] [bpm=60] [rate=22050] [gain=1]
//     track notes="C5/0.5 E5/0.5 r/0.25 G4>C5/1" [wave=sine] [gain=0.3] [attack=0.005] [release=0.04] [decay=0]
//   end
// FILE is the name the game plays (it may hold a folder); the file is written to DIR/FILE, DIR being
// "" (the root) or one of the resource search paths. A name ending in ".mp3" is encoded with lame; ".wav"
// and ".WAV" stay 16-bit mono WAV. With name=, the sound gets a sound.xml entry whose delay is the
// length of the written sound; a comma list gives one entry per name, all for the same file (two
// registry names that speak the same line share one file). Depends on Process.h for espeak-ng and lame; synthesis is our own.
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
    int speed = 150, pitch = 55;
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

// Reads voice, tone and track lines; `searchPaths` are the folders a sound may live in.
std::vector<SoundRecipe> parseSoundRecipes(const std::vector<RecipeBlock>& blocks,
                                           const std::vector<std::string>& searchPaths);

// Parses a note such as "C5/0.5", "440/1", "G4>C5/2" or "r/0.25".
Note parseNote(const std::string& text, const RecipeLine& where);
double noteFrequency(const std::string& name, const RecipeLine& where);

// The samples of a tone recipe.
Pcm synthesise(const SoundRecipe& recipe);
// Speaks a voice recipe with espeak-ng (the Mandarin voice cmn, in its variant that reads Latin as
// pinyin) using scratch files at scratchPrefix; fails when the text would not be read as Mandarin. Trims
// the silence around the words.
Pcm speak(const SoundRecipe& recipe, const std::string& scratchPrefix);
// The file bytes of a sound: WAV as is, or MP3 through lame (fixed options, so the same bytes every run).
SoundOutput encodeSound(const SoundRecipe& recipe, const Pcm& pcm, const std::string& scratchPrefix);

// 16-bit PCM WAV bytes with our own header, and the reverse (mono 16-bit only).
std::string wavBytes(const Pcm& pcm);
Pcm parseWav(const std::string& bytes, const std::string& what);

// sound.xml: one <sound name path delay/> per registry name, in the given order.
std::string soundXml(const std::vector<SoundRecipe>& recipes, const std::vector<SoundOutput>& outputs);

}  // namespace assetgen
