// Voice texts to word-aware tone pinyin, the spelling the speech synthesiser reads.
//
//   reading WORD pinyin="SYLLABLES"       (in a .snd file; e.g. reading 谢谢 pinyin="xie4 xie0")
// The texts of one generation go to pinyin.mjs beside this file in one run of node, which spells them
// with the npm package pinyin-pro: each polyphone read as in its word, the tone changes of 一 and 不,
// light tones. A `reading` line is the recipes' own word for what the library still gets wrong; it
// wins wherever the word appears. Tones are digits, 1 to 4 and 0 for a light tone; punctuation comes
// back as ASCII ("ni3 zhen1 bang4 !").
// Not here: speaking the pinyin (Sounds.h). Depends on node and tools/node_modules (scripts/setup
// installs both), Process.h to run it, RecipeText.h.
#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/RecipeText.h"

namespace assetgen {

struct Reading {
    std::string word;    // Chinese characters only
    std::string pinyin;  // one syllable per character, each with its tone digit
    RecipeLine where;
};

// The `reading` lines among a sound file's entries (other entries are left to parseSoundRecipes).
// Fails when the spelling does not give one toned syllable per character.
std::vector<Reading> parseReadings(const std::vector<RecipeBlock>& blocks);
// Fails when a word is given two readings.
void checkReadingsUnique(const std::vector<Reading>& readings);

// The script that spells (tools/assetgen/pinyin.mjs of the source tree this tool was built from).
const std::string& defaultPinyinScript();

struct Spelling {
    std::string pinyin;  // empty when the text cannot be spelled
    std::string error;   // why not
};

// Spells every text in one run of the script; results in the order of the texts. Throws AssetError
// when node or the package cannot run, or for a text holding a line break.
std::vector<Spelling> spellTexts(const std::vector<std::string>& texts, const std::vector<Reading>& readings,
                                 const std::string& scratchPrefix, const std::string& script = defaultPinyinScript());

}  // namespace assetgen
