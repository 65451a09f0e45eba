// Plist: the value tree's forgiving conversions, the XML walk that builds the tree, and the parsers for
// the "{x,y}" strings of frame lists. What is accepted and what is left out is in Plist.h. The problems
// of one parse are logged through a ParseReport: the first 8 in full, then a count, and any text from
// the file is cut to 40 bytes in a log line, so a broken or hostile file cannot flood the log. Numbers
// that do not fit are clamped (integers) or taken as 0 (non-finite reals), never undefined.
#include "engine/assets/Plist.h"

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Strings.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <strings.h>
#include <tinyxml2.h>

namespace stage {

// ---------------------------------------------------------------------------------------------------
// PlistValue
// ---------------------------------------------------------------------------------------------------

PlistValue PlistValue::makeString(std::string s) {
    // Each factory sets type_ and the one member that belongs to it; the other members keep their
    // defaults. The as*() conversions, find(), asDict() and asArray() pick the member by type_, so
    // the two must be set together.
    PlistValue v;
    v.type_ = Type::String;
    v.string_ = std::move(s);
    return v;
}

PlistValue PlistValue::makeInteger(int64_t i) {
    PlistValue v;
    v.type_ = Type::Integer;
    v.integer_ = i;
    return v;
}

PlistValue PlistValue::makeReal(double d) {
    PlistValue v;
    v.type_ = Type::Real;
    v.real_ = d;
    return v;
}

PlistValue PlistValue::makeBool(bool b) {
    PlistValue v;
    v.type_ = Type::Boolean;
    v.boolean_ = b;
    return v;
}

PlistValue PlistValue::makeDict(Dict d) {
    PlistValue v;
    v.type_ = Type::Dict;
    v.dict_ = std::move(d);
    return v;
}

PlistValue PlistValue::makeArray(Array a) {
    PlistValue v;
    v.type_ = Type::Array;
    v.array_ = std::move(a);
    return v;
}

namespace {

// Converts toward zero, so -2.7 gives -2. The range is tested before the cast because casting a
// double outside the int range is undefined behaviour: 1e10 gives INT_MAX, -1e10 gives INT_MIN,
// and NaN or an infinity gives 0.
int clampToInt(double d) {
    if (!std::isfinite(d)) return 0;
    if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(d);
}

// strtod needs a NUL-terminated string; the views we get are not.
double parseDecimal(std::string_view s, bool* ok) {
    std::string copy(s);
    const char* begin = copy.c_str();
    char* end = nullptr;
    // strtod skips leading whitespace itself and leaves end at begin when it finds no number, so
    // an empty text fails the test below. Trailing whitespace is stepped over first, which makes "
    // 1.5 " valid and "1.5x" not.
    double d = std::strtod(begin, &end);
    while (end && (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')) ++end;
    *ok = end != begin && end && *end == '\0' && std::isfinite(d);
    // The value can be nonzero even when ok is false: "12abc" returns 12. Callers must test ok and
    // choose their own fallback. An overflow such as "1e999" becomes infinite, so it returns 0
    // with ok false.
    return std::isfinite(d) ? d : 0.0;
}

// Returns a view into the caller's text, so that text must outlive the result. For "  true\n"
// first is 2 and last is 5, giving the 4 bytes "true". Text that is empty or all whitespace gives
// an empty view.
std::string_view trimmed(std::string_view s) {
    const char* ws = " \t\r\n";
    size_t first = s.find_first_not_of(ws);
    if (first == std::string_view::npos) return {};
    size_t last = s.find_last_not_of(ws);
    return s.substr(first, last - first + 1);
}

}  // namespace

std::string PlistValue::asString() const {
    switch (type_) {
        case Type::String: return string_;
        case Type::Integer: return std::to_string(integer_);
        // %g keeps six significant digits, so 0.5 becomes "0.5" but 1234567.0 becomes
        // "1.23457e+06". Going through text can lose precision.
        case Type::Real: return formatString("%g", real_);
        case Type::Boolean: return boolean_ ? "true" : "false";
        default: return {};
    }
}

int PlistValue::asInt() const {
    switch (type_) {
        case Type::Integer:
            // The comparison is made in 64 bits before narrowing, so 3000000000 yields INT_MAX
            // instead of wrapping to a negative number.
            return integer_ > INT_MAX ? INT_MAX : integer_ < INT_MIN ? INT_MIN : static_cast<int>(integer_);
        case Type::Real: return clampToInt(real_);
        case Type::String: {
            long l = leadingInteger(string_);
            return l > INT_MAX ? INT_MAX : l < INT_MIN ? INT_MIN : static_cast<int>(l);
        }
        case Type::Boolean: return boolean_ ? 1 : 0;
        default: return 0;
    }
}

float PlistValue::asFloat() const {
    double d = 0.0;
    switch (type_) {
        case Type::Integer: d = static_cast<double>(integer_); break;
        case Type::Real: d = real_; break;
        case Type::String: {
            bool ok = false;
            d = parseDecimal(string_, &ok);
            // Partly numeric text counts as no number here: "12abc" gives 0, not the 12 that
            // parseDecimal returns alongside ok == false.
            if (!ok) d = 0.0;
            break;
        }
        case Type::Boolean: d = boolean_ ? 1.0 : 0.0; break;
        default: break;
    }
    float f = static_cast<float>(d);  // doubles beyond the float range become infinities: refuse them
    // A string or real such as 1e39 is finite as a double but not as a float, so finiteness has to
    // be tested again after the conversion.
    return std::isfinite(f) ? f : 0.0f;
}

bool PlistValue::asBool() const {
    switch (type_) {
        case Type::Boolean: return boolean_;
        case Type::Integer: return integer_ != 0;
        case Type::Real: return real_ != 0.0;
        case Type::String: {
            std::string_view s = trimmed(string_);
            // The size test comes first because strncasecmp compares only a prefix: without it
            // "trueish" would match "true". It also keeps the comparison inside the view, which
            // need not end in a NUL.
            return s == "1" || (s.size() == 4 && strncasecmp(s.data(), "true", 4) == 0) ||
                   (s.size() == 3 && strncasecmp(s.data(), "yes", 3) == 0);
        }
        default: return false;
    }
}

const PlistValue* PlistValue::find(std::string_view key) const {
    if (type_ != Type::Dict) return nullptr;
    // The map's std::less<> comparator lets a string_view be looked up without building a
    // std::string. The returned pointer refers to the entry inside this value, so it must not be
    // used after that entry or the value is gone.
    auto it = dict_.find(key);
    return it == dict_.end() ? nullptr : &it->second;
}

const PlistValue::Dict& PlistValue::asDict() const {
    // One shared empty dict serves every value of another type, so the function can return a
    // reference that stays valid and callers can loop without checking the type first.
    static const Dict empty;
    return type_ == Type::Dict ? dict_ : empty;
}

const PlistValue::Array& PlistValue::asArray() const {
    static const Array empty;
    return type_ == Type::Array ? array_ : empty;
}

// ---------------------------------------------------------------------------------------------------
// XML to value tree
// ---------------------------------------------------------------------------------------------------

namespace {

// Collects the problems of one parse; logs the first few so a broken file cannot flood the log.
class ParseReport {
public:
    // Only a view of the name is kept, and the destructor still reads it, so the caller's name
    // must outlive the report.
    explicit ParseReport(std::string_view name) : name_(name) {}
    ~ParseReport() {
        // Runs on every way out of Plist::parse, since the report is a local there. With 11
        // problems, 8 were logged as they came and this line adds "3 more problems".
        if (problems_ > kLogged) {
            log("Plist: %.*s: %d more problems", static_cast<int>(name_.size()), name_.data(), problems_ - kLogged);
        }
    }
    void problem(const std::string& what) {
        // Counts first and then compares, so the eighth problem is still logged and the ninth is
        // only counted.
        if (++problems_ <= kLogged) log("Plist: %.*s: %s", static_cast<int>(name_.size()), name_.data(), what.c_str());
    }

private:
    static constexpr int kLogged = 8;
    std::string_view name_;
    int problems_ = 0;
};

// Element text for logs: at most 40 bytes, so hostile input does not end up whole in the log.
std::string shortened(std::string_view s) {
    return s.size() <= 40 ? std::string(s) : std::string(s.substr(0, 40)) + "...";
}

// Converts one element and, through recursion, everything below it. A None result means "leave
// this out": the dict and array branches drop it, while at the root it becomes the result of the
// whole parse.
PlistValue convertElement(const tinyxml2::XMLElement* element, int depth, ParseReport& report) {
    std::string_view tag = element->Name();
    const char* rawText = element->GetText();
    // GetText() returns null for an element without leading text, such as <string/>, and a
    // string_view must not be built from a null char pointer.
    std::string_view text = rawText ? std::string_view(rawText) : std::string_view();

    // The root has depth 0, so elements at depth 64 are still converted and one at depth 65 is
    // refused before any further recursion. This bounds the stack used here.
    if (depth > Plist::kMaxDepth) {
        report.problem(formatString("nested deeper than %d levels; the rest is ignored", Plist::kMaxDepth));
        return {};
    }
    if (tag == "dict") {
        PlistValue::Dict dict;
        for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child;
             child = child->NextSiblingElement()) {
            if (std::string_view(child->Name()) != "key") {
                report.problem(formatString("expected <key> in <dict>, found <%s>", shortened(child->Name()).c_str()));
                // Skips just this element, so the loop picks up again at the next <key>.
                continue;
            }
            const char* keyText = child->GetText();
            std::string key = keyText ? keyText : "";
            const tinyxml2::XMLElement* valueElement = child->NextSiblingElement();
            if (!valueElement) {
                report.problem(formatString("key \"%s\" has no value", shortened(key).c_str()));
                break;
            }
            if (std::string_view(valueElement->Name()) == "key") {
                report.problem(formatString("key \"%s\" has no value", shortened(key).c_str()));
                // In <key>a</key><key>b</key><string>v</string> the entry a is dropped and b still
                // gets v. Taking the second key as a value would shift every later pair by one.
                continue;  // the next <key> starts the next entry
            }
            PlistValue value = convertElement(valueElement, depth + 1, report);
            // A value that could not be converted is not stored, so find() returns nullptr for its
            // key, unless an earlier entry with the same key was good: that one then stays.
            if (!value.isNone()) dict.insert_or_assign(std::move(key), std::move(value));
            // Moves onto the value, so the loop's own step lands on the following <key>. Without
            // it each value would be visited again and reported as a misplaced element.
            child = valueElement;
        }
        return PlistValue::makeDict(std::move(dict));
    }
    if (tag == "array") {
        PlistValue::Array array;
        for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child;
             child = child->NextSiblingElement()) {
            PlistValue value = convertElement(child, depth + 1, report);
            // Dropped elements leave no gap: later ones move down, so an index here can differ
            // from the position in the file.
            if (!value.isNone()) array.push_back(std::move(value));
        }
        return PlistValue::makeArray(std::move(array));
    }
    // The text is copied because the view points into the XML document, which is destroyed when
    // Plist::parse returns.
    if (tag == "string" || tag == "date" || tag == "data") return PlistValue::makeString(std::string(text));
    if (tag == "integer") {
        std::string_view digits = trimmed(text);
        int64_t value = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // The whole trimmed text must be a number. from_chars stops at the first character it
        // cannot use, so "12px" and "1.5" are reported, as are "+5", empty text and values beyond
        // 64 bits. A reported text still yields an integer, taken from leadingInteger.
        if (ec != std::errc() || end != digits.data() + digits.size()) {
            report.problem(formatString("bad integer \"%s\"", shortened(text).c_str()));
            value = leadingInteger(digits);
        }
        return PlistValue::makeInteger(value);
    }
    if (tag == "real") {
        bool ok = false;
        double value = parseDecimal(text, &ok);
        if (!ok) {
            report.problem(formatString("bad real \"%s\"", shortened(text).c_str()));
            value = 0.0;
        }
        return PlistValue::makeReal(value);
    }
    if (tag == "true") return PlistValue::makeBool(true);
    if (tag == "false") return PlistValue::makeBool(false);
    report.problem(formatString("unknown element <%s>", shortened(tag).c_str()));
    return {};
}

}  // namespace

PlistValue Plist::parse(std::string_view xmlText, std::string_view nameForLog) {
    ParseReport report(nameForLog);
    tinyxml2::XMLDocument doc;
    // Handled before the parser is called, since the view of an empty file may carry a null
    // pointer.
    if (xmlText.empty()) {
        report.problem("empty file");
        return {};
    }
    if (doc.Parse(xmlText.data(), xmlText.size()) != tinyxml2::XML_SUCCESS) {
        report.problem(formatString("not valid XML (%s)", doc.ErrorStr()));
        return {};
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root) {
        report.problem("no root element");
        return {};
    }
    if (std::string_view(root->Name()) == "plist") {
        // Only the first child element of <plist> is converted; further siblings are ignored
        // without a report.
        root = root->FirstChildElement();
        if (!root) {
            report.problem("<plist> holds no value");
            return {};
        }
    }
    return convertElement(root, 0, report);
}

PlistValue Plist::loadFile(const std::string& name) {
    std::string full = FileUtils::getInstance().fullPathForFilename(name);
    if (full.empty()) {
        log("Plist: file not found: %s", name.c_str());
        return {};
    }
    std::vector<uint8_t> bytes;
    if (!FileUtils::readFile(full, bytes)) {
        log("Plist: cannot read %s", full.c_str());
        return {};
    }
    // The tree owns copies of its strings, so bytes may be freed on return. Passing full makes the
    // log lines name the file that was actually read.
    return parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), full);
}

// ---------------------------------------------------------------------------------------------------
// "{x,y}" and "{{x,y},{w,h}}"
// ---------------------------------------------------------------------------------------------------

namespace {

// A cursor over the string that skips whitespace before every token.
class Scanner {
public:
    explicit Scanner(std::string_view s) : s_(s) {}

    bool expect(char c) {
        skipSpace();
        // On a mismatch the character stays unread, though the whitespace before it has been
        // consumed.
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // A decimal number: [sign] digits [. digits] [e [sign] digits], with at least one digit before the
    // exponent. Words such as "inf" or "nan" and hexadecimal forms are not numbers here.
    bool number(float& out) {
        skipSpace();
        size_t start = pos_;
        if (pos_ < s_.size() && (s_[pos_] == '-' || s_[pos_] == '+')) ++pos_;
        // Digits on both sides of the point are counted together, so "5." and ".5" pass while "."
        // and "-" are refused.
        size_t digits = skipDigits();
        if (pos_ < s_.size() && s_[pos_] == '.') {
            ++pos_;
            digits += skipDigits();
        }
        if (digits == 0) return false;
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == '-' || s_[pos_] == '+')) ++pos_;
            // An exponent mark needs digits after it: "1e" and "1e+" are refused, not read as 1.
            if (skipDigits() == 0) return false;
        }
        bool ok = false;
        // Only text that passed the scan above reaches strtod, which by itself would also take
        // hexadecimal. For "0x10" the scan ends after "0", and the caller then fails on the x.
        double d = parseDecimal(s_.substr(start, pos_ - start), &ok);
        float f = static_cast<float>(d);
        if (!ok || !std::isfinite(f)) return false;
        // out is written only on success. A failure does not move the cursor back, so callers give
        // up at the first false and do not try another form.
        out = f;
        return true;
    }
    bool atEnd() {
        skipSpace();
        return pos_ == s_.size();
    }
    // "{a,b}"
    bool pair(float& a, float& b) { return expect('{') && number(a) && expect(',') && number(b) && expect('}'); }

private:
    void skipSpace() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) ++pos_;
    }
    size_t skipDigits() {
        size_t n = 0;
        while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_, ++n;
        return n;
    }

    std::string_view s_;
    size_t pos_ = 0;
};

// These messages do not go through a ParseReport, so they are not capped: every malformed string
// costs one line.
void logMalformed(const char* what, std::string_view text) {
    log("Plist: malformed %s \"%s\"", what, shortened(text).c_str());
}

}  // namespace

bool Plist::tryParseVec2(std::string_view text, Vec2& out) {
    Scanner scan(text);
    float x = 0, y = 0;
    // atEnd() refuses trailing text such as "{1,2}3". The locals x and y keep out untouched when
    // only the first number could be read.
    if (!scan.pair(x, y) || !scan.atEnd()) return false;
    out = Vec2(x, y);
    return true;
}

bool Plist::tryParseSize(std::string_view text, Size& out) {
    Vec2 v;
    if (!tryParseVec2(text, v)) return false;
    out = Size(v.x, v.y);
    return true;
}

bool Plist::tryParseRect(std::string_view text, Rect& out) {
    Scanner scan(text);
    float x = 0, y = 0, w = 0, h = 0;
    // For "{{2,3},{4,5}}" the outer braces and the middle comma are matched here and each pair()
    // takes one inner group. The && chain stops at the first mismatch.
    if (!(scan.expect('{') && scan.pair(x, y) && scan.expect(',') && scan.pair(w, h) && scan.expect('}') &&
          scan.atEnd())) {
        return false;
    }
    out = Rect(x, y, w, h);
    return true;
}

Vec2 Plist::parseVec2(std::string_view text) {
    Vec2 v;
    // The default-constructed v is the fallback value, which works because tryParseVec2 leaves it
    // alone on failure. parseSize and parseRect rely on the same rule.
    if (!tryParseVec2(text, v)) logMalformed("point", text);
    return v;
}

Size Plist::parseSize(std::string_view text) {
    Size s;
    if (!tryParseSize(text, s)) logMalformed("size", text);
    return s;
}

Rect Plist::parseRect(std::string_view text) {
    Rect r;
    if (!tryParseRect(text, r)) logMalformed("rect", text);
    return r;
}

}  // namespace stage
