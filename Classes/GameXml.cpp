// Shared TinyXML steps of the game's data-file readers.
#include "Classes/GameXml.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Strings.h"

namespace {
// The longest step TinyXML's UTF-8 reader takes over one character.
constexpr size_t kLongestUtf8Step = 4;

bool isXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// TinyXML takes any byte from 127 up as a letter.
bool isNameStart(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 127 || std::isalpha(b) || c == '_';
}
bool isNameChar(char c) { return isNameStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == ':'; }

// Skips past the first `end` at or after `at`; the text's length when there is none.
size_t skipPast(std::string_view text, size_t at, std::string_view end) {
    const size_t found = text.find(end, at);
    return found == std::string_view::npos ? text.size() : found + end.size();
}

// The deepest element nesting TinyXML would descend into for `text`, counted no further than
// `limit` + 1. It walks the text as TinyXML's parser does (comments, CDATA, declarations and
// unknown tags to their end; element tags attribute by attribute, quoted values to their closing
// quote, so a '<' or "/>" inside a value or in text is not taken for markup); where TinyXML would
// stop at an error, the count stops too. Only a count that is never below TinyXML's own matters.
int xmlNestingDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && deepest <= limit) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        const std::string_view rest = text.substr(i);
        if (rest.substr(0, 4) == "<!--") {
            i = skipPast(text, i + 4, "-->");
        } else if (rest.substr(0, 9) == "<![CDATA[") {
            i = skipPast(text, i + 9, "]]>");
        } else if (rest.substr(0, 2) == "</") {
            depth = std::max(depth - 1, 0);
            i = skipPast(text, i + 2, ">");
        } else if (rest.size() < 2 || !isNameStart(rest[1])) {
            i = skipPast(text, i + 1, ">");  // declaration, doctype or unknown tag
        } else {
            // An element's start tag: its name, then attributes up to "/>" or ">".
            i += 2;
            while (i < n && isNameChar(text[i])) ++i;
            for (;;) {
                while (i < n && isXmlBlank(text[i])) ++i;
                if (i >= n) return deepest;
                if (text[i] == '/') {
                    if (i + 1 >= n || text[i + 1] != '>') return deepest;  // TinyXML stops here
                    i += 2;
                    break;
                }
                if (text[i] == '>') {
                    ++i;
                    deepest = std::max(deepest, ++depth);
                    break;
                }
                if (!isNameStart(text[i])) return deepest;  // not an attribute: TinyXML stops here
                while (i < n && isNameChar(text[i])) ++i;
                while (i < n && isXmlBlank(text[i])) ++i;
                if (i >= n || text[i] != '=') return deepest;
                ++i;
                while (i < n && isXmlBlank(text[i])) ++i;
                if (i < n && (text[i] == '"' || text[i] == '\'')) {
                    i = skipPast(text, i + 1, std::string_view(&text[i], 1));
                } else {
                    while (i < n && !isXmlBlank(text[i]) && text[i] != '/' && text[i] != '>') ++i;
                }
            }
        }
    }
    return deepest;
}

}  // namespace

const TiXmlElement* parseGameXml(const std::string& text, TiXmlDocument& document) {
    // TinyXML parses nested elements by recursion, so a document nested deep enough (a damaged or
    // hostile file) overflows the stack. The game's files nest a few levels; a deeper one is refused
    // before TinyXML sees it.
    const std::string_view content(text.data(), strnlen(text.data(), text.size()));
    if (xmlNestingDepth(content, kMaxGameXmlDepth) > kMaxGameXmlDepth) {
        stage::log("GameXml: a document nests elements deeper than %d levels; not read", kMaxGameXmlDepth);
        return nullptr;
    }
    // TinyXML steps over a multi-byte character by the length its lead byte announces, even when the
    // text ends inside that character, and so can step past the terminating NUL and read beyond the
    // buffer. The text is therefore cut at its first NUL (where TinyXML would stop anyway) and handed
    // over with NULs behind it, so that any such step lands on a NUL inside the buffer.
    std::string padded(content);
    padded.append(kLongestUtf8Step, '\0');
    document.Parse(padded.c_str(), nullptr, TIXML_ENCODING_UTF8);
    // A document with a syntax error may still hold the elements read before the error; like the
    // structure rules, only the root element decides whether there is anything to read.
    return document.RootElement();
}

const char* xmlAttribute(const TiXmlElement* element, const char* name) {
    return element ? element->Attribute(name) : nullptr;
}

bool xmlIntAttribute(const TiXmlElement* element, const char* name, int& value) {
    const char* text = xmlAttribute(element, name);
    if (!text) return false;
    long number = stage::leadingInteger(text);
    if (number > INT_MAX) number = INT_MAX;
    if (number < INT_MIN) number = INT_MIN;
    value = static_cast<int>(number);
    return true;
}

bool xmlFloatAttribute(const TiXmlElement* element, const char* name, float& value) {
    const char* text = xmlAttribute(element, name);
    if (!text) return false;
    double number = std::strtod(text, nullptr);
    // "nan" and "inf" are numbers to strtod but no size or time the game can use: a NaN table width
    // turns every comparison false and an infinite one every sum. They read as absent.
    if (!std::isfinite(number)) return false;
    // A finite double beyond the float range has no float value (converting it is undefined).
    if (std::fabs(number) > FLT_MAX) number = number > 0 ? FLT_MAX : -FLT_MAX;
    value = static_cast<float>(number);
    return true;
}

bool readRegistryFile(const RegistryFile& registry, const std::function<bool(const TiXmlElement& entry)>& readEntry) {
    TiXmlDocument document;
    const TiXmlElement* root = parseGameXml(stage::FileUtils::getInstance().getStringFromFile(registry.file), document);
    if (!root) {
        stage::log("%s: %s has no root element; %s", registry.reader, registry.file, registry.withoutRoot.c_str());
        return false;
    }
    for (const TiXmlElement* entry = root->FirstChildElement(); entry; entry = entry->NextSiblingElement()) {
        if (!readEntry(*entry)) {
            stage::log("%s: %s entry at row %d lacks %s; skipped", registry.reader, registry.file, entry->Row(),
                       registry.needs);
        }
    }
    return true;
}
