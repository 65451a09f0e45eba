// Splitting recipe text into lines, words and blocks (see RecipeText.h).
#include "tools/assetgen/RecipeText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace assetgen {

// Turns recipe text into words, lines and blocks, and gives readers typed access to a line's
// attributes. Text flows from readRecipeLines, which calls splitRecipeLine on each raw line, into
// groupBlocks, which attaches body lines to their headers. Each line carries its file and number,
// so later checks can fail with the position where() builds. The accessors treat word 0 as the
// keyword and look only at the words after it.
std::string RecipeLine::where() const { return file + ":" + std::to_string(line) + ": "; }

void RecipeLine::fail(const std::string& message) const { throw AssetError(where() + message); }

std::vector<std::string> RecipeLine::bareWords() const {
    std::vector<std::string> out;
    for (size_t i = 1; i < words.size(); ++i) {
        if (!words[i].hasValue) out.push_back(words[i].key);
    }
    return out;
}

// The first match wins when a key is repeated. `key=` with nothing after it yields an empty
// string, which is not the same as an absent key.
std::optional<std::string> RecipeLine::get(const std::string& key) const {
    for (size_t i = 1; i < words.size(); ++i) {
        if (words[i].hasValue && words[i].key == key) return words[i].value;
    }
    return std::nullopt;
}

std::string RecipeLine::require(const std::string& key) const {
    auto v = get(key);
    // fail never returns, so v holds a value below.
    if (!v) fail("'" + keyword() + "' needs " + key + "=...");
    return *v;
}

std::string RecipeLine::getOr(const std::string& key, const std::string& fallback) const {
    auto v = get(key);
    return v ? *v : fallback;
}

// The fallback serves only an absent key; a value that is present but malformed fails.
double RecipeLine::number(const std::string& key, double fallback) const {
    auto v = get(key);
    return v ? parseNumber(*v, *this) : fallback;
}

int RecipeLine::integer(const std::string& key, int fallback) const {
    auto v = get(key);
    if (!v) return fallback;
    double d = parseNumber(*v, *this);
    // The cast drops the fraction, so 2.5 becomes 2, differs and fails, while 3.0 passes as 3.
    if (d != static_cast<int>(d)) fail(key + "=" + *v + " must be a whole number");
    return static_cast<int>(d);
}

void RecipeLine::allowKeys(const std::vector<std::string>& allowed) const {
    for (size_t i = 1; i < words.size(); ++i) {
        // Bare words are left to the caller, which checks them through bareWords.
        if (!words[i].hasValue) continue;
        if (std::find(allowed.begin(), allowed.end(), words[i].key) == allowed.end()) {
            fail("unknown attribute '" + words[i].key + "' for '" + keyword() + "'");
        }
    }
}

double parseNumber(const std::string& text, const RecipeLine& where) {
    // strtod on an empty string stops at once, which is also the end of the text, so without this
    // test it would pass as 0.
    if (text.empty()) where.fail("empty number");
    char* end = nullptr;
    // strtod sets errno on overflow (1e999) but does not clear it on success, so an old value
    // would look like a failure.
    errno = 0;
    double d = std::strtod(text.c_str(), &end);
    // end must reach the end of the text: "12px" stops after two characters and is refused.
    if (errno != 0 || end != text.c_str() + text.size()) where.fail("'" + text + "' is not a number");
    return d;
}

RecipeLine splitRecipeLine(const std::string& text, const std::string& file, int lineNumber) {
    RecipeLine out;
    out.file = file;
    out.line = lineNumber;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
        // '#' starts a comment only where a word would begin, so fill=#ff0000 keeps its value
        // whole.
        if (i >= n || text[i] == '#') break;
        Word w;
        // The key (or bare word) runs to '=', a space, or the end.
        while (i < n && text[i] != '=' && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') {
            // Inside the quotes spaces, '=' and '#' are plain text. After the closing quote the
            // key goes on, so "a b"c gives the single word a bc.
            if (text[i] == '"') {
                // A quoted bare word (used for text in a bare position).
                ++i;
                while (i < n && text[i] != '"') {
                    if (text[i] == '\\' && i + 1 < n) ++i;
                    w.key += text[i++];
                }
                if (i >= n) throw AssetError(file + ":" + std::to_string(lineNumber) + ": unterminated quote");
                ++i;
                continue;
            }
            w.key += text[i++];
        }
        if (i < n && text[i] == '=') {
            w.hasValue = true;
            ++i;
            // Only a quote directly after '=' opens a quoted value. In a bare value a further '='
            // is ordinary, so a=b=c gives key a and value b=c.
            if (i < n && text[i] == '"') {
                ++i;
                bool closed = false;
                while (i < n) {
                    // The backslash is dropped and the next character is taken as it is, so \"
                    // does not close the string.
                    if (text[i] == '\\' && i + 1 < n) {
                        w.value += text[i + 1];
                        i += 2;
                        continue;
                    }
                    if (text[i] == '"') {
                        closed = true;
                        ++i;
                        break;
                    }
                    w.value += text[i++];
                }
                if (!closed) throw AssetError(file + ":" + std::to_string(lineNumber) + ": unterminated quote");
            } else {
                while (i < n && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') w.value += text[i++];
            }
        }
        if (w.key.empty()) throw AssetError(file + ":" + std::to_string(lineNumber) + ": '=' without a key");
        out.words.push_back(std::move(w));
    }
    return out;
}

std::vector<RecipeLine> readRecipeLines(const std::string& text, const std::string& file) {
    std::vector<RecipeLine> lines;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Blank and comment lines count too, so the numbers match the file in an editor.
        ++number;
        RecipeLine line = splitRecipeLine(raw, file, number);
        // Dropping lines without words is what lets keyword() read the first word of any line
        // returned here.
        if (!line.words.empty()) lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<RecipeBlock> groupBlocks(const std::vector<RecipeLine>& lines,
                                     const std::vector<std::string>& blockKeywords) {
    std::vector<RecipeBlock> blocks;
    // One flag is enough because blocks do not nest: while it is set, blocks.back() is the open
    // block.
    bool open = false;
    for (const RecipeLine& line : lines) {
        const std::string& kw = line.keyword();
        bool opens = std::find(blockKeywords.begin(), blockKeywords.end(), kw) != blockKeywords.end();
        if (open) {
            if (kw == "end") {
                open = false;
                continue;
            }
            if (opens) line.fail("'" + kw + "' inside the block opened at line " +
                                 std::to_string(blocks.back().header.line) + " (missing 'end'?)");
            blocks.back().body.push_back(line);
            continue;
        }
        if (kw == "end") line.fail("'end' without a block");
        blocks.push_back(RecipeBlock{line, {}});
        // Set only by a block keyword, so a standalone entry is complete with its empty body.
        open = opens;
    }
    // Reported at the header, since the missing 'end' has no line of its own.
    if (open) blocks.back().header.fail("block has no 'end'");
    return blocks;
}

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw AssetError(path + ": cannot be read");
    std::ostringstream s;
    // Streaming an empty file sets the fail bit on s, but str() still returns an empty string.
    s << in.rdbuf();
    return s.str();
}

void writeWholeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::path p(path);
    // A bare file name has no parent, and there is no directory to create for it.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw AssetError(path + ": cannot be written");
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw AssetError(path + ": write failed");
}

}  // namespace assetgen
