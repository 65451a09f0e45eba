// A data file's text parsed with TinyXML the way the game reads its data files: the whole text, as
// UTF-8. For tests that read what the asset tool generated, or what a test wrote, independently of
// the game's own readers.
#pragma once

#include <tinyxml.h>

#include <string>

namespace stage::test {

struct XmlDocument {
    explicit XmlDocument(const std::string& text) {
        doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
        root = doc.RootElement();
    }
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Parsed without an error and with a root element.
    bool ok() const { return !doc.Error() && root; }

    TiXmlDocument doc;
    const TiXmlElement* root = nullptr;  // null when the text has none
};

}  // namespace stage::test
