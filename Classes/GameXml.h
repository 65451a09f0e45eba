// GameXml: the few TinyXML steps every data-file reader of the game shares.
//
// The game's data files (data.xml, sound.xml, text.xml, the animation and scene files) are parsed
// from their whole text as UTF-8; structure is taken by position (root, first child, next sibling)
// and element names are never examined. Attributes are read by name: integers by their leading
// decimal digits ("12px" is 12, "x" is 0), decimals as a double stored as a float.
// The registries (sound, text and animation files) share one reader: every child of the root is an
// entry, and an entry without what it needs is logged and passed over.
// A document that nests elements deeper than kMaxGameXmlDepth is refused before it is parsed (one log
// line): the XML library parses nesting by recursion, and a damaged file must not overflow the stack.
// Not here: what a missing attribute means (each reader decides).
// Depends on: TinyXML, engine/assets (FileUtils), engine/base (Log, Strings).
#pragma once

#include <functional>
#include <string>

#include <tinyxml.h>

// The deepest nesting of elements a game data file may have (the game's own files nest a few levels).
constexpr int kMaxGameXmlDepth = 64;

// Parses `text` into `document`; returns its root element, or null when the text has none (an
// empty or missing file, text that is not XML, or nesting deeper than kMaxGameXmlDepth). Text after a NUL byte is ignored. Use this rather
// than TiXmlDocument::Parse: it keeps TinyXML from reading past the end of malformed UTF-8.
const TiXmlElement* parseGameXml(const std::string& text, TiXmlDocument& document);

// The attribute's text, or null when the element lacks it.
const char* xmlAttribute(const TiXmlElement* element, const char* name);
// Leading decimal integer of the attribute, saturated to the int range; false when it is absent.
bool xmlIntAttribute(const TiXmlElement* element, const char* name, int& value);
// The attribute as a double, stored as a float (saturated to the float range); false when absent
// or not a finite number ("nan", "inf").
bool xmlFloatAttribute(const TiXmlElement* element, const char* name, float& value);

// How a registry reader speaks of a file or an entry it cannot use, in its log lines:
//     "<reader>: <file> has no root element; <withoutRoot>"
//     "<reader>: <file> entry at row <n> lacks <needs>; skipped"
struct RegistryFile {
    const char* reader;       // "KdSound"
    const char* file;         // "sound.xml", resolved through the search paths
    const char* needs;        // what each entry must carry: "name, path or delay"
    std::string withoutRoot;  // what a file with no root element means: "nothing registered"
};
// Reads `registry.file` and offers each child of its root, in order, to `readEntry`, which returns
// false when the entry lacks what it needs (that entry is logged and skipped). A file that is
// missing, empty or not XML is logged once and reads as no entries; returns false then.
bool readRegistryFile(const RegistryFile& registry, const std::function<bool(const TiXmlElement& entry)>& readEntry);
