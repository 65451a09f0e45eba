// KdText: the text registry, display texts by name from text.xml.
//
// The counterpart of the sound registry for texts. The enumeration holds only its two fallback
// names so far: value 0 reads the entry "ERRORTEXT", every other value "NULLTEXT". A name text.xml
// lacks reads as the empty string; a missing text.xml leaves the registry empty (and logs it).
// Filled once, on the first getInstance(), and never changed.
// Depends on: GameXml (the registry file reader).
#pragma once

#include <map>
#include <memory>
#include <string>

enum TextName : int {
    ERRORTEXT = 0,
    NULLTEXT = 1,
};

class KdText {
public:
    // The registry; the first call reads text.xml.
    static KdText* getInstance();
    // Tests only: drops the registry; the next getInstance() reads text.xml again.
    static void destroyInstance();

    // Reads text.xml; entries whose name is present already are ignored.
    void loadFile();

    // "ERRORTEXT" for 0, "NULLTEXT" for any other value.
    static const char* getName(TextName value);
    // The text stored under getName(value), or "" when text.xml has no such entry.
    std::string getText(TextName value) const;

    // Logs every entry in name order: "message:NAME" then "value:TEXT".
    void debug() const;

private:
    KdText() = default;

    std::map<std::string, std::string, std::less<>> texts_;
    static std::unique_ptr<KdText> instance_;
};
