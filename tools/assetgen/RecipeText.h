// The line format shared by every hand-written recipe under assets/ (pictures, sheets, sounds, particles).
//
// A recipe file is a list of lines. `#` starts a comment (outside quotes); blank lines are skipped. Each
// line is a list of words separated by spaces: a bare word (`circle`), or `key=value`, where the value is
// a bare run of characters without spaces or a "quoted string" (\" and \\ escape inside quotes). A line
// whose first word opens a block (`picture`, `part`, `sheet`, `tone`, `particle`) owns the lines up to
// the matching `end`. This file only splits text; what the words mean is up to each reader. It does not
// evaluate per-frame expressions (see Expr.h). Depends on nothing but the standard library.
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace assetgen {

// A fault in an input file: the message carries "file:line: " so the author can go straight to it.
class AssetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Word {
    std::string key;    // the bare word, or the part before '='
    std::string value;  // the part after '=' (unquoted); empty for a bare word
    bool hasValue = false;
};

struct RecipeLine {
    std::string file;
    int line = 0;
    std::vector<Word> words;

    // "file:line: message", for errors about this line.
    std::string where() const;
    [[noreturn]] void fail(const std::string& message) const;

    // The first word (the keyword) and the bare words after it.
    const std::string& keyword() const { return words.front().key; }
    std::vector<std::string> bareWords() const;
    // The value of key=value, if present.
    std::optional<std::string> get(const std::string& key) const;
    std::string require(const std::string& key) const;
    std::string getOr(const std::string& key, const std::string& fallback) const;
    double number(const std::string& key, double fallback) const;
    int integer(const std::string& key, int fallback) const;
    // Fails on any key=value whose key is not in `allowed`, so a misspelt attribute is an error
    // instead of a silently ignored one.
    void allowKeys(const std::vector<std::string>& allowed) const;
};

struct RecipeBlock {
    RecipeLine header;
    std::vector<RecipeLine> body;
};

// Splits one line of text; throws AssetError for an unterminated quote.
RecipeLine splitRecipeLine(const std::string& text, const std::string& file, int lineNumber);
// Reads a whole recipe text into lines (comments and blank lines dropped).
std::vector<RecipeLine> readRecipeLines(const std::string& text, const std::string& file);
// Groups lines into top-level entries: a line whose keyword is one of `blockKeywords` takes the lines up
// to its `end`; any other top-level line stands alone (empty body). Blocks do not nest.
std::vector<RecipeBlock> groupBlocks(const std::vector<RecipeLine>& lines,
                                     const std::vector<std::string>& blockKeywords);

// Whole-file helpers: read or write bytes, throwing AssetError on failure.
std::string readWholeFile(const std::string& path);
void writeWholeFile(const std::string& path, const std::string& bytes);

// Parses a decimal number, failing with the line's position when it is not one.
double parseNumber(const std::string& text, const RecipeLine& where);

}  // namespace assetgen
