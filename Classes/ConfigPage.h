// ConfigPage: the records of one character page (config_page), one character (config_zi) and one
// stroke (BiHua), and the readers of the two files that fill them, "config.xml" and "config_bihua.xml".
//
// Both files are read by position: the root's n-th child element is page n, its children are the
// characters in order, a character's children are its animation entries (config.xml) or its strokes
// (config_bihua.xml), a stroke's children its points. Element names are never examined; attributes are
// read by name, integers by their leading digits ("12abc" is 12), decimals as a double stored as a
// float. The records have fixed capacities (13 characters, 10 animation slots of which the first six
// are read, 20 stroke boundaries, 20 strokes, 25 points); a count above its capacity is cut to it with
// one log line, so no reader ever reads or writes past an array. A stroke with fewer than two points
// is refused (logged, count 0): it stays in its place, so the stroke voices keep their order, but it
// cannot be traced (tracing steps from a point to the next one).
// Not here: finding the files (HelloWorld's readers do that) and what the page shows.
// Depends on: GameXml (TinyXML steps), engine/base (Log).
#pragma once

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

struct BiHua {
    static constexpr int kMaxPoints = 25;
    struct Point {
        float x = 0, y = 0;
    };
    int count = 0;                // points used, 2 to 25 (0 for a stroke that was refused)
    Point points[kMaxPoints];     // in the tracing picture's coordinates, origin at its lower-left corner
    std::string sound;            // the stroke's voice in step-by-step stroke order
    // Whether the stroke can be traced: it has a first point and a next one.
    bool traceable() const { return count >= 2; }
};

// One frame animation of a character: frame i is ani_path filled with i, for i 0 to ani_num - 1.
struct config_ani {
    std::string ani_path;
    int ani_num = 0;
    float ani_delay = 0;
    int ani_id = 0;
};

struct config_zi {
    static constexpr int kMaxSteps = 20;
    static constexpr int kAnimationSlots = 10;
    static constexpr int kFilledSlots = 6;
    static constexpr int kMaxStrokes = 20;
    std::string touch_voice;   // looped while the character is carried or pulled
    std::string zi_begin;      // the list picture
    std::string zi_end;        // the resting frame of the transformation
    std::string end_voice;     // the character's own voice
    int allstepnum = 0;        // stroke boundaries in step
    int step[kMaxSteps] = {};  // stroke k runs from frame step[k] to step[k + 1] - 1 of slot 4
    int zi_soruce_num = 0;     // texture atlases holding the character's frames
    config_ani ani[kAnimationSlots];
    std::string trace_image;   // from config_bihua.xml
    int stroke_count = 0;
    BiHua strokes[kMaxStrokes];
};

struct config_page {
    static constexpr int kMaxZi = 13;
    std::string page_id;
    std::string page_bg;       // pattern filled with the page number
    config_zi zi[kMaxZi];
    int page_zi_num = 0;
};

// Reads page `page` (1-based) of a config.xml text into `config` (replaced whole) and the root's
// "version" text into `version`. False, with the failed-check lines in the log, when the text has no
// root or no such page; `config` is then an empty page.
bool readPageConfig(const std::string& text, int page, config_page& config, std::string& version);
// Reads page `page` of a config_bihua.xml text into the stroke fields of the characters of `config`
// (the first page_zi_num of them). False, logged, when the text has no root or no such page; the
// stroke fields are then left empty.
bool readPageStrokes(const std::string& text, int page, config_page& config);

// The states of the character page's three mode layers (the stroke-order player BiHuaLayer, the
// tracing HuaHua and the glyph transformation BianXing). One enumeration serves all three; each layer
// uses its own values. The numbers are fixed: logs and tests name them.
enum StateType {
    STATE_START = 3,         // BiHuaLayer: just opened (refresh and next step off)
    STATE_SUBSTEP = 4,       // BiHuaLayer: playing stroke by stroke (next step on)
    STATE_NORMAL = 5,        // BiHuaLayer: resting; HuaHua: idle, the demonstration may start
    STATE_CREATED = 6,       // BianXing: built, not yet given a character
    STATE_PRESSED = 7,       // BianXing: a finger went down
    STATE_DRAGGING = 8,      // BianXing: the character follows the finger
    STATE_RELEASED = 9,      // BianXing: the finger lifted
    STATE_TRANSFORMED = 10,  // BianXing: the transformation played; touches refused until refresh
    STATE_READY = 11,        // BianXing: opened or refreshed
    STATE_DEMO = 12,         // HuaHua: the hand is demonstrating the stroke
    STATE_TRACING = 13,      // HuaHua: a finger holds the plane
    STATE_STROKE_DONE = 14,  // HuaHua: the stroke is complete, waiting for the finger to lift
};

// The voices the mode layers play, each as a plain sound effect.
enum SoundType {
    ALLSTEPSOUND = 1,  // BiHuaLayer: the character's end_voice, with the whole writing sequence
    SUBSTEPSOUND = 2,  // BiHuaLayer: the sound of the stroke being played
    WINSOUND = 3,      // HuaHua: "nitaibangle.mp3" after the last stroke is traced
    TOUCHSOUND = 4,    // BianXing: the character's touch_voice, looped, while it is pulled
    ZISOUND = 5,       // BianXing: the character's end_voice, once
};

// The name of frame `index` of an animation pattern such as "page1_zi2_bihua%d.png": the pattern's
// first integer conversion (%d or %i, with flags and a width, e.g. "%03d") filled with `index`, "%%"
// as one "%". The pattern is data, so it is never handed to printf whole: any other conversion stays as
// written, and a pattern without a conversion names the same frame for every index.
inline std::string aniFrameName(const std::string& pattern, int index) {
    std::string name;
    bool filled = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            name += pattern[i];
        } else if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            name += '%';
            ++i;
        } else {
            // Flags and a width of at most two digits, then d or i: checked here, so the one
            // conversion handed to snprintf is always a plain integer one.
            size_t end = i + 1;
            while (end < pattern.size() && std::strchr("-+ #0", pattern[end]) && pattern[end] != '\0') ++end;
            const size_t widthStart = end;
            while (end < pattern.size() && end - widthStart < 2 && std::isdigit(static_cast<unsigned char>(pattern[end]))) ++end;
            if (filled || end >= pattern.size() || (pattern[end] != 'd' && pattern[end] != 'i')) {
                name += '%';  // not the integer conversion: kept as written
                continue;
            }
            char number[128];
            std::snprintf(number, sizeof number, pattern.substr(i, end + 1 - i).c_str(), index);
            name += number;
            filled = true;
            i = end;
        }
    }
    return name;
}
