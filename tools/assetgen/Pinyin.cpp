// Tone pinyin for the voices (see Pinyin.h).
#include "tools/assetgen/Pinyin.h"

#include <map>

#include "tools/assetgen/Process.h"

#ifndef ZG_PINYIN_SCRIPT
// Checks the readings given by hand and turns voice texts into toned pinyin through one run of a
// node script. parseReadings keeps the reading entries whose syllable count matches their
// characters, and checkReadingsUnique refuses a word given twice. spellTexts trades data with the
// script through files that share a prefix, one text per line, and pairs results with texts purely
// by position. A text the script cannot spell comes back as an error string in its own slot, while
// a failed run throws.
#define ZG_PINYIN_SCRIPT "tools/assetgen/pinyin.mjs"
#endif

namespace assetgen {

namespace {

// Code points of a UTF-8 string; false when one is ASCII (a reading's word is Chinese only).
bool countChineseCharacters(const std::string& word, size_t* count) {
    *count = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx, so masking with 0xc0 leaves 0x80 and they
    // are not counted: 谢谢 is six bytes, two of them lead bytes, and gives 2.
    for (unsigned char c : word) {
        if (c < 0x80) return false;
        if ((c & 0xc0) != 0x80) ++*count;  // a lead byte starts a character
    }
    return *count > 0;
}

// Splits at single spaces; false on an empty syllable or one that is not letters and a tone digit.
bool splitSyllables(const std::string& pinyin, std::vector<std::string>* out) {
    out->clear();
    size_t from = 0;
    // With <= the loop runs once more when from equals the size, so a trailing space ("xie4 ",
    // from 5 of 5) or an empty string yields an empty piece and is refused. After a normal last
    // piece from is size + 1 and the loop ends.
    while (from <= pinyin.size()) {
        size_t space = pinyin.find(' ', from);
        if (space == std::string::npos) space = pinyin.size();
        const std::string s = pinyin.substr(from, space - from);
        if (s.size() < 2 || s.back() < '0' || s.back() > '4') return false;
        for (size_t i = 0; i + 1 < s.size(); ++i) {
            // Unsigned, because where char is signed the bytes of ü would be negative and never
            // equal 0xc3 or 0xbc.
            const unsigned char c = static_cast<unsigned char>(s[i]);
            // Letters, and ü as its two UTF-8 bytes (the library writes it so; "v" is also read as ü).
            if (!(c >= 'a' && c <= 'z') && c != 0xc3 && c != 0xbc) return false;
        }
        out->push_back(s);
        from = space + 1;
    }
    return !out->empty();
}

}  // namespace

std::vector<Reading> parseReadings(const std::vector<RecipeBlock>& blocks) {
    std::vector<Reading> out;
    for (const RecipeBlock& block : blocks) {
        const RecipeLine& h = block.header;
        if (h.keyword() != "reading") continue;
        h.allowKeys({"pinyin"});
        const std::vector<std::string> bare = h.bareWords();
        if (bare.size() != 1) h.fail("'reading' takes one word and pinyin=");
        Reading r{bare[0], h.require("pinyin"), h};
        size_t characters = 0;
        std::vector<std::string> syllables;
        if (!countChineseCharacters(r.word, &characters)) h.fail("'" + r.word + "' must be Chinese characters only");
        if (!splitSyllables(r.pinyin, &syllables)) {
            h.fail("pinyin=\"" + r.pinyin + "\" must be syllables with a tone digit each (1 to 4, 0 for light), one space apart");
        }
        if (syllables.size() != characters) {
            h.fail("pinyin=\"" + r.pinyin + "\" has " + std::to_string(syllables.size()) + " syllables for the " +
                   std::to_string(characters) + " characters of " + r.word);
        }
        out.push_back(std::move(r));
    }
    return out;
}

void checkReadingsUnique(const std::vector<Reading>& readings) {
    // Holds pointers into readings, which stay valid because the vector does not change here.
    // emplace keeps the first entry, so the error is raised at the later line and names the
    // earlier one.
    std::map<std::string, const Reading*> seen;
    for (const Reading& r : readings) {
        auto [it, inserted] = seen.emplace(r.word, &r);
        if (!inserted) r.where.fail("the reading of " + r.word + " is also given at " + it->second->where.where());
    }
}

const std::string& defaultPinyinScript() {
    static const std::string script = ZG_PINYIN_SCRIPT;
    return script;
}

std::vector<Spelling> spellTexts(const std::vector<std::string>& texts, const std::vector<Reading>& readings,
                                 const std::string& scratchPrefix, const std::string& script) {
    std::string readingLines, textLines;
    for (const Reading& r : readings) readingLines += r.word + "\t" + r.pinyin + "\n";
    for (const std::string& t : texts) {
        // The script's input is one text per line, so a line break would make two lines of one
        // text and shift the results after it.
        if (t.find('\n') != std::string::npos || t.find('\r') != std::string::npos) {
            throw AssetError("a voice text holds a line break: \"" + t + "\"");
        }
        textLines += t + "\n";
    }
    const std::string readingsPath = scratchPrefix + ".readings", textsPath = scratchPrefix + ".texts",
                      outPath = scratchPrefix + ".pinyin";
    writeWholeFile(readingsPath, readingLines);
    writeWholeFile(textsPath, textLines);
    try {
        runProgram({"node", script, readingsPath, textsPath, outPath}, scratchPrefix + ".err");
    } catch (const AssetError& e) {
        throw AssetError(std::string(e.what()) +
                         " (the voices are spelled by node with the npm package pinyin-pro: scripts/setup installs "
                         "both, the package into tools/node_modules)");
    }
    const std::string out = readWholeFile(outPath);
    std::vector<Spelling> spellings;
    // A final newline leaves from at the size and adds no empty result; a last line without one
    // still counts.
    for (size_t from = 0; from < out.size();) {
        size_t end = out.find('\n', from);
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(from, end - from);
        from = end + 1;
        // A leading '!' marks a text that could not be spelled, and the rest of the line is the
        // reason.
        if (!line.empty() && line[0] == '!') spellings.push_back({"", line.substr(1)});
        else spellings.push_back({std::move(line), ""});
    }
    // Callers match spellings to texts by index, so a differing count must not pass.
    if (spellings.size() != texts.size()) {
        throw AssetError(script + " spelled " + std::to_string(spellings.size()) + " lines for " +
                         std::to_string(texts.size()) + " texts");
    }
    return spellings;
}

}  // namespace assetgen
