// Shared TinyXML steps of the game's data-file readers.
#include "Classes/GameXml.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Strings.h"

namespace {
// The longest step TinyXML's UTF-8 reader takes over one character.
constexpr size_t kLongestUtf8Step = 4;
}  // namespace

const TiXmlElement* parseGameXml(const std::string& text, TiXmlDocument& document) {
    // TinyXML steps over a multi-byte character by the length its lead byte announces, even when the
    // text ends inside that character, and so can step past the terminating NUL and read beyond the
    // buffer. The text is therefore cut at its first NUL (where TinyXML would stop anyway) and handed
    // over with NULs behind it, so that any such step lands on a NUL inside the buffer.
    std::string padded(text.data(), strnlen(text.data(), text.size()));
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
    // A finite double beyond the float range has no float value (converting it is undefined).
    if (std::isfinite(number) && std::fabs(number) > FLT_MAX) number = number > 0 ? FLT_MAX : -FLT_MAX;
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
