// The text registry: text.xml read once, texts by name.
#include "Classes/KdText.h"

#include "Classes/GameXml.h"
#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"

namespace {
constexpr const char* kTextFile = "text.xml";
}  // namespace

std::unique_ptr<KdText> KdText::instance_;

KdText* KdText::getInstance() {
    if (!instance_) {
        instance_.reset(new KdText());
        instance_->loadFile();
    }
    return instance_.get();
}

void KdText::destroyInstance() { instance_.reset(); }

void KdText::loadFile() {
    TiXmlDocument document;
    const TiXmlElement* root = parseGameXml(stage::FileUtils::getInstance().getStringFromFile(kTextFile), document);
    if (!root) {
        stage::log("KdText: %s has no root element; every text reads as empty", kTextFile);
        return;
    }
    for (const TiXmlElement* entry = root->FirstChildElement(); entry; entry = entry->NextSiblingElement()) {
        const char* name = xmlAttribute(entry, "name");
        const char* text = xmlAttribute(entry, "text");
        if (!name || !text) {
            stage::log("KdText: %s entry at row %d lacks name or text; skipped", kTextFile, entry->Row());
            continue;
        }
        texts_.emplace(name, text);  // keeps the first entry of a name
    }
}

const char* KdText::getName(TextName value) { return value == ERRORTEXT ? "ERRORTEXT" : "NULLTEXT"; }

std::string KdText::getText(TextName value) const {
    auto found = texts_.find(std::string_view(getName(value)));
    return found == texts_.end() ? std::string() : found->second;
}

void KdText::debug() const {
    for (const auto& [name, text] : texts_) {
        stage::log("message:%s", name.c_str());
        stage::log("value:%s", text.c_str());
    }
}
