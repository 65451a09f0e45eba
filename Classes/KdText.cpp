// The text registry: text.xml read once, texts by name.
#include "Classes/KdText.h"

#include "Classes/GameXml.h"
#include "engine/base/Log.h"

namespace {
constexpr const char* kTextFile = "text.xml";
}  // namespace

std::unique_ptr<KdText> KdText::instance_;

KdText* KdText::getInstance() {
    // The pointer is set before the file is read, so a failed read leaves an empty registry that
    // later calls return without trying again.
    if (!instance_) {
        instance_.reset(new KdText());
        instance_->loadFile();
    }
    return instance_.get();
}

// Pointers handed out by getInstance() dangle after this.
void KdText::destroyInstance() { instance_.reset(); }

void KdText::loadFile() {
    readRegistryFile({"KdText", kTextFile, "name or text", "every text reads as empty"},
                     [this](const TiXmlElement& entry) {
                         const char* name = xmlAttribute(&entry, "name");
                         const char* text = xmlAttribute(&entry, "text");
                         // Both are checked before emplace because building a std::string from
                         // null is undefined.
                         if (!name || !text) return false;
                         texts_.emplace(name, text);  // keeps the first entry of a name
                         return true;
                     });
}

const char* KdText::getName(TextName value) { return value == ERRORTEXT ? "ERRORTEXT" : "NULLTEXT"; }

std::string KdText::getText(TextName value) const {
    // The map's std::less<> comparator accepts a string_view, so the lookup builds no temporary
    // std::string.
    auto found = texts_.find(std::string_view(getName(value)));
    // The text is returned as a copy, which stays valid after destroyInstance().
    return found == texts_.end() ? std::string() : found->second;
}

void KdText::debug() const {
    for (const auto& [name, text] : texts_) {
        // The %s format needs a C string, hence c_str().
        stage::log("message:%s", name.c_str());
        stage::log("value:%s", text.c_str());
    }
}
