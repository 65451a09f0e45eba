// Plist: a reader for XML property lists (frame lists, particle files) into a small value tree.
//
//   <plist version="1.0"><dict><key>k</key><string>v</string> ... </dict></plist>
//
// Values: dict (keys kept sorted; a repeated key keeps its last value), array, string (also <date> and
// <data>, kept as their text), integer, real, true/false. The root may be <plist> holding one value or
// that value itself. The as*() conversions are forgiving (a number stored as <string>, an <integer>
// where a <real> was expected) because hand-edited and tool-written files disagree about types.
//
// Failures never throw or crash: text that is not XML gives a None value and a log line; a broken part
// inside good XML (a key without a value, an unknown element, a bad number) is logged and left out,
// and the rest is kept. Nesting deeper than kMaxDepth is cut off, so hostile input cannot exhaust
// the stack. Also here: the "{x,y}" and "{{x,y},{w,h}}" strings frame lists use for points, sizes and
// rectangles.
// Not here: binary plists, writing plists. Depends on: tinyxml2, engine/base (log, Types).
#pragma once

#include "engine/base/Types.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace stage {

class PlistValue {
public:
    enum class Type { None, Dict, Array, String, Integer, Real, Boolean };
    using Dict = std::map<std::string, PlistValue, std::less<>>;
    using Array = std::vector<PlistValue>;

    PlistValue() = default;
    static PlistValue makeString(std::string s);
    static PlistValue makeInteger(int64_t i);
    static PlistValue makeReal(double d);
    static PlistValue makeBool(bool b);
    static PlistValue makeDict(Dict d = {});
    static PlistValue makeArray(Array a = {});

    Type getType() const { return type_; }
    bool isNone() const { return type_ == Type::None; }
    bool isDict() const { return type_ == Type::Dict; }
    bool isArray() const { return type_ == Type::Array; }
    bool isString() const { return type_ == Type::String; }
    bool isNumber() const { return type_ == Type::Integer || type_ == Type::Real; }
    bool isBool() const { return type_ == Type::Boolean; }

    // A string as it is; a number or boolean written out ("12", "0.5", "true"); "" for the rest.
    std::string asString() const;
    // Integer as is, real truncated toward zero, string by its leading decimal integer, boolean 0/1;
    // clamped to the int range; 0 for the rest.
    int asInt() const;
    // Number as is, string parsed as a decimal, boolean 0/1; 0 for the rest and for non-finite values.
    float asFloat() const;
    // Boolean as is, number != 0, string "true"/"YES"/"1" (any case for the words); false for the rest.
    bool asBool() const;

    // The value under `key` in a dict, or nullptr (also when this is not a dict).
    const PlistValue* find(std::string_view key) const;
    // The entries of a dict / the elements of an array; empty for any other type.
    const Dict& asDict() const;
    const Array& asArray() const;

private:
    Type type_ = Type::None;
    bool boolean_ = false;
    int64_t integer_ = 0;
    double real_ = 0.0;
    std::string string_;
    Dict dict_;
    Array array_;
};

class Plist {
public:
    static constexpr int kMaxDepth = 64;

    // Parses plist XML text (any bytes; the text need not be NUL-terminated). `nameForLog` names the
    // file in log lines.
    static PlistValue parse(std::string_view xmlText, std::string_view nameForLog);
    // Reads a file through FileUtils' search paths and parses it; None (with a log line) when missing.
    static PlistValue loadFile(const std::string& name);

    // "{x,y}" / "{w,h}" / "{{x,y},{w,h}}", spaces allowed anywhere between the parts; numbers are
    // decimals (sign, fraction and exponent allowed) and must be finite.
    // The try* forms report a malformed string by returning false and leave `out` alone; the
    // parse* forms give zero and a log line.
    static bool tryParseVec2(std::string_view text, Vec2& out);
    static bool tryParseSize(std::string_view text, Size& out);
    static bool tryParseRect(std::string_view text, Rect& out);
    static Vec2 parseVec2(std::string_view text);
    static Size parseSize(std::string_view text);
    static Rect parseRect(std::string_view text);
};

}  // namespace stage
