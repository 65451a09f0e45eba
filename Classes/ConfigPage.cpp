// The character page records and their readers (see ConfigPage.h).
#include "Classes/ConfigPage.h"

#include <algorithm>

#include "Classes/Check.h"
#include "Classes/GameXml.h"
#include "engine/base/Log.h"

namespace {

// Line labels of the failed checks.
constexpr int kConfigRootLine = 41;
// Each reader has two labels, one for a text without a root and one for a missing page, so the log
// tells the two failures apart.
constexpr int kConfigPageLine = 47;
constexpr int kBiHuaRootLine = 93;
constexpr int kBiHuaPageLine = 99;

// The n-th (1-based) child element of `parent`, or null.
const TiXmlElement* nthChild(const TiXmlElement* parent, int n) {
    // Without this test the loop below would not run for 0 or a negative number, and the first
    // child would be returned as if it had been asked for.
    if (n < 1) return nullptr;
    const TiXmlElement* e = parent->FirstChildElement();
    // For n = 3 this steps twice, from the first child to the third. It stops early with null when
    // the siblings run out, which the callers report as a missing page.
    for (int i = 1; e && i < n; ++i) e = e->NextSiblingElement();
    return e;
}

std::string stringAttribute(const TiXmlElement* e, const char* name) {
    const char* text = xmlAttribute(e, name);
    // A std::string must not be built from a null pointer, so a null result becomes empty text.
    return text ? text : "";
}

int intAttribute(const TiXmlElement* e, const char* name) {
    // The preset 0 is what the caller gets whenever the read leaves the value untouched.
    int value = 0;
    xmlIntAttribute(e, name, value);
    return value;
}

float floatAttribute(const TiXmlElement* e, const char* name) {
    float value = 0;
    xmlFloatAttribute(e, name, value);
    return value;
}

// Cuts a count read from a file to 0 .. capacity, logging a count that was above it.
int withinCapacity(int count, int capacity, const char* reader, const char* what, int page, int zi) {
    if (count > capacity) {
        // The character number counts from 1; the calls that check a page's own count pass 0 for
        // it.
        stage::log("%s: page %d character %d: %s %d is above %d; cut to %d", reader, page, zi, what, count, capacity,
                   capacity);
        return capacity;
    }
    // A negative count becomes 0 without a log line, so the loops bounded by it simply do not run.
    return count < 0 ? 0 : count;
}

}  // namespace

bool readPageConfig(const std::string& text, int page, config_page& config, std::string& version) {
    // The reset also wipes the stroke fields, so this reader has to run before readPageStrokes,
    // which in turn needs the page_zi_num set here.
    config = config_page();
    version.clear();
    // The document owns the elements, so root and every pointer reached from it are valid only
    // while it lives; everything kept is copied out as text or numbers.
    TiXmlDocument document;
    const TiXmlElement* root = parseGameXml(text, document);
    if (KD_ERROR_IF(!root, "parseConfigXml", kConfigRootLine)) return false;
    // Read before the page is looked up, so a file without the wanted page still yields its
    // version.
    version = stringAttribute(root, "version");
    const TiXmlElement* pageElement = nthChild(root, page);
    if (KD_ERROR_IF(!pageElement, "parseConfigXml", kConfigPageLine)) return false;
    config.page_id = stringAttribute(pageElement, "page_id");
    config.page_bg = stringAttribute(pageElement, "page_bg");
    const int wanted = withinCapacity(intAttribute(pageElement, "page_zi_num"), config_page::kMaxZi, "parseConfigXml",
                                      "page_zi_num", page, 0);
    int read = 0;
    for (const TiXmlElement* e = pageElement->FirstChildElement(); e && read < wanted; e = e->NextSiblingElement()) {
        // A new record for each character, so steps and animation slots the file does not fill
        // keep their defaults instead of the previous character's values.
        config_zi zi;
        zi.touch_voice = stringAttribute(e, "touch_voice");
        zi.end_voice = stringAttribute(e, "end_voice");
        zi.zi_begin = stringAttribute(e, "zi_begin");
        zi.zi_end = stringAttribute(e, "zi_end");
        zi.allstepnum = withinCapacity(intAttribute(e, "allstepnum"), config_zi::kMaxSteps, "parseConfigXml",
                                       "allstepnum", page, read + 1);
        // Only the lower end is limited, as this number sizes no array in the record.
        zi.zi_soruce_num = std::max(0, intAttribute(e, "zi_soruce_num"));
        for (int s = 0; s < zi.allstepnum; ++s) {
            // Step attributes count from 0: an allstepnum of 3 reads step0, step1 and step2.
            const std::string name = "step" + std::to_string(s);
            zi.step[s] = intAttribute(e, name.c_str());
        }
        int slot = 0;
        // Children after the sixth are ignored, and slots 6 to 9 stay empty.
        for (const TiXmlElement* a = e->FirstChildElement(); a && slot < config_zi::kFilledSlots;
             a = a->NextSiblingElement(), ++slot) {
            config_ani& ani = zi.ani[slot];
            ani.ani_id = intAttribute(a, "ani_id");
            ani.ani_num = intAttribute(a, "ani_num");
            ani.ani_path = stringAttribute(a, "ani_path");
            ani.ani_delay = floatAttribute(a, "ani_delay");
        }
        config.zi[read++] = zi;
    }
    // A page that promises more characters than it holds would show empty thumbnails.
    if (read < wanted) {
        stage::log("parseConfigXml: page %d holds %d of its %d characters; reading %d", page, read, wanted, read);
    }
    // The number found replaces the number promised: with 10 promised and 8 present it becomes 8,
    // so a loop up to page_zi_num meets only filled records.
    config.page_zi_num = read;
    return true;
}

bool readPageStrokes(const std::string& text, int page, config_page& config) {
    // All 13 records are cleared, not just the first page_zi_num, and before parsing, so no
    // failure below can leave strokes from an earlier read.
    for (int i = 0; i < config_page::kMaxZi; ++i) {
        config_zi& zi = config.zi[i];
        zi.trace_image.clear();
        zi.stroke_count = 0;
        for (BiHua& b : zi.strokes) b = BiHua();
    }
    TiXmlDocument document;
    const TiXmlElement* root = parseGameXml(text, document);
    if (KD_ERROR_IF(!root, "parseBiHua", kBiHuaRootLine)) return false;
    const TiXmlElement* pageElement = nthChild(root, page);
    if (KD_ERROR_IF(!pageElement, "parseBiHua", kBiHuaPageLine)) return false;
    const int characters = withinCapacity(config.page_zi_num, config_page::kMaxZi, "parseBiHua", "page_zi_num", page, 0);
    const TiXmlElement* e = pageElement->FirstChildElement();
    // Characters are matched with config.xml purely by position. If this file has fewer, the
    // remaining ones keep the cleared state with stroke_count 0.
    for (int i = 0; i < characters && e; ++i, e = e->NextSiblingElement()) {
        config_zi& zi = config.zi[i];
        zi.trace_image = stringAttribute(e, "zi_begin");
        const int wanted = withinCapacity(intAttribute(e, "count"), config_zi::kMaxStrokes, "parseBiHua", "count", page,
                                          i + 1);
        int k = 0;
        for (const TiXmlElement* s = e->FirstChildElement(); s && k < wanted; s = s->NextSiblingElement(), ++k) {
            BiHua& stroke = zi.strokes[k];
            stroke.sound = stringAttribute(s, "sound");
            stroke.count = withinCapacity(intAttribute(s, "count"), BiHua::kMaxPoints, "parseBiHua", "stroke count",
                                          page, i + 1);
            int p = 0;
            for (const TiXmlElement* point = s->FirstChildElement(); point && p < stroke.count;
                 point = point->NextSiblingElement(), ++p) {
                stroke.points[p].x = floatAttribute(point, "x");
                stroke.points[p].y = floatAttribute(point, "y");
            }
            if (!stroke.traceable()) {
                stage::log("parseBiHua: page %d character %d stroke %d has %d points; it cannot be traced", page, i + 1,
                           k + 1, stroke.count);
                stroke.count = 0;
            }
        }
        if (k < wanted) {
            stage::log("parseBiHua: page %d character %d holds %d of its %d strokes; reading %d", page, i + 1, k, wanted, k);
        }
        // Refused strokes are included in k, so an index into strokes still matches the order in
        // the file.
        zi.stroke_count = k;
    }
    return true;
}
