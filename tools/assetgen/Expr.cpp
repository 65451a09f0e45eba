// Per-frame values (see Expr.h).
#include "tools/assetgen/Expr.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace assetgen {

namespace {

// Always returns at least one piece: an empty string gives one empty piece, and "a,,b" or "a,"
// keep their empty ones. The modulo by items_.size() in number() and text() depends on this.
std::vector<std::string> splitOn(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);
    return parts;
}

// True only when strtod consumes the whole string, so "12px" fails at the 'p'. On failure *out is
// left as it was.
bool tryNumber(const std::string& s, double* out) {
    // Without this test an empty string would pass as 0, since strtod stops where it began and
    // that is also the end.
    if (s.empty()) return false;
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size()) return false;
    *out = d;
    return true;
}

constexpr double kPi = 3.14159265358979323846;

}  // namespace

// source_ and where_ stay empty, as number() cannot fail for a literal already known to be
// numeric.
Expr Expr::constant(double v) {
    Expr e;
    e.literalIsNumber_ = true;
    e.literalNumber_ = v;
    e.literal_ = std::to_string(v);
    return e;
}

// The forms are tried in order: function call, keyframes, then plain literal.
Expr Expr::parse(const std::string& text, const RecipeLine& where) {
    Expr e;
    e.source_ = text;
    // Kept as text because number() may throw long after parsing, when the recipe line is no
    // longer at hand.
    e.where_ = where.where();
    e.literal_ = text;
    auto open = text.find('(');
    // back() is reached only after a '(' was found, so the text is not empty here.
    if (open != std::string::npos && text.back() == ')') {
        std::string name = text.substr(0, open);
        // The 2 drops both parentheses: "lin(0,90)" has 9 characters with '(' at 3, which leaves
        // the 4 of "0,90".
        std::string inside = text.substr(open + 1, text.size() - open - 2);
        if (name == "each") {
            e.kind_ = Kind::Each;
            e.items_ = splitOn(inside, '|');
            return e;
        }
        struct Fn {
            const char* name;
            Kind kind;
            size_t minArgs, maxArgs;
        };
        static const Fn fns[] = {{"lin", Kind::Lin, 2, 2},
                                 {"smooth", Kind::Smooth, 2, 2},
                                 {"osc", Kind::Osc, 3, 4},
                                 {"bounce", Kind::Bounce, 3, 3}};
        for (const Fn& fn : fns) {
            if (name != fn.name) continue;
            e.kind_ = fn.kind;
            for (const std::string& a : splitOn(inside, ',')) e.args_.push_back(parseNumber(a, where));
            if (e.args_.size() < fn.minArgs || e.args_.size() > fn.maxArgs) {
                where.fail(text + ": " + fn.name + " takes " + std::to_string(fn.minArgs) +
                           (fn.minArgs == fn.maxArgs ? "" : " or " + std::to_string(fn.maxArgs)) + " numbers");
            }
            // Must follow the count check, which ensures args_[2] exists. number() divides by this
            // period.
            if ((fn.kind == Kind::Osc || fn.kind == Kind::Bounce) && e.args_[2] <= 0) {
                where.fail(text + ": the period must be positive");
            }
            return e;
        }
        // A name of letters alone is taken for a mistyped function. Anything else before the '(',
        // such as words with a space or nothing at all, falls through and may still be plain text.
        if (name.find_first_of("#\"") == std::string::npos && !name.empty() &&
            std::all_of(name.begin(), name.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); })) {
            where.fail("unknown function '" + name + "' in " + text);
        }
    }
    if (text.find('@') != std::string::npos) {
        e.kind_ = Kind::Keyframes;
        for (const std::string& part : splitOn(text, ',')) {
            auto at = part.find('@');
            if (at == std::string::npos) where.fail(text + ": every keyframe needs value@frame");
            double v = parseNumber(part.substr(0, at), where);
            double f = parseNumber(part.substr(at + 1), where);
            // The cast drops any fraction of the frame number, so 2.7 becomes frame 2.
            e.keys_.emplace_back(static_cast<int>(f), v);
        }
        // Stable, so two keys on one frame keep their written order and make a jump:
        // "0@1,5@3,9@3,20@5" gives 5 at frame 3 and 14.5 at frame 4.
        std::stable_sort(e.keys_.begin(), e.keys_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        return e;
    }
    // Text that is no number is not an error yet; number() complains only if a number is asked
    // for.
    e.literalIsNumber_ = tryNumber(text, &e.literalNumber_);
    return e;
}

double Expr::number(const FrameContext& f) const {
    // A single frame gets t = 0, which avoids dividing by zero. Index 2 of 5 frames gives 0.5.
    const double t = f.count > 1 ? static_cast<double>(f.index) / (f.count - 1) : 0.0;
    switch (kind_) {
        case Kind::Literal:
            if (!literalIsNumber_) throw AssetError(where_ + "'" + source_ + "' is not a number");
            return literalNumber_;
        case Kind::Keyframes: {
            if (f.number <= keys_.front().first) return keys_.front().second;
            if (f.number >= keys_.back().first) return keys_.back().second;
            for (size_t k = 1; k < keys_.size(); ++k) {
                if (f.number <= keys_[k].first) {
                    const auto& a = keys_[k - 1];
                    const auto& b = keys_[k];
                    // The divisor is never zero: earlier keys did not reach f.number, so a.first <
                    // f.number <= b.first.
                    double u = static_cast<double>(f.number - a.first) / (b.first - a.first);
                    return a.second + (b.second - a.second) * u;
                }
            }
            return keys_.back().second;
        }
        case Kind::Lin:
            return args_[0] + (args_[1] - args_[0]) * t;
        case Kind::Smooth:
            // The cubic is flat at both ends: smooth(0,100) at t = 0.25 gives 15.625, where lin
            // gives 25.
            return args_[0] + (args_[1] - args_[0]) * (t * t * (3 - 2 * t));
        case Kind::Osc: {
            double phase = args_.size() > 3 ? args_[3] : 0.0;
            // The phase counts whole cycles, not radians. With osc(10,4,8), index 2 is a quarter
            // cycle and gives 14.
            return args_[0] + args_[1] * std::sin(2 * kPi * (f.index / args_[2] + phase));
        }
        case Kind::Bounce:
            // fabs folds the negative half of the sine up, so a hop lasts one period:
            // bounce(100,30,10) is 100 at index 0, 70 at 5 and 100 again at 10.
            return args_[0] - args_[1] * std::fabs(std::sin(kPi * f.index / args_[2]));
        case Kind::Each: {
            const std::string& item = items_[static_cast<size_t>(f.index) % items_.size()];
            double d = 0;
            // Items are checked one at a time as frames use them, because the same form may also
            // hold text.
            if (!tryNumber(item, &d)) throw AssetError(where_ + "'" + item + "' in " + source_ + " is not a number");
            return d;
        }
    }
    return 0;
}

std::string Expr::text(const FrameContext& f) const {
    if (kind_ == Kind::Each) return items_[static_cast<size_t>(f.index) % items_.size()];
    // The text exactly as written, so "007" keeps its zeros.
    if (kind_ == Kind::Literal) return literal_;
    // A moving number asked for as text (rare): print it.
    char buf[64];
    // %g keeps six significant digits and drops trailing zeros: 12.5 prints as "12.5".
    std::snprintf(buf, sizeof buf, "%g", number(f));
    return buf;
}

// Frames come out in the order written, with repeats kept: "1..9/3,12" gives 1, 4, 7, 12.
std::vector<int> parseFrameList(const std::string& text, const RecipeLine& where) {
    std::vector<int> frames;
    for (const std::string& part : splitOn(text, ',')) {
        auto dots = part.find("..");
        if (dots == std::string::npos) {
            frames.push_back(static_cast<int>(parseNumber(part, where)));
            continue;
        }
        std::string rest = part.substr(dots + 2);
        int step = 1;
        auto slash = rest.find('/');
        // The step is cut off first, so that only the end number is left in rest.
        if (slash != std::string::npos) {
            step = static_cast<int>(parseNumber(rest.substr(slash + 1), where));
            rest = rest.substr(0, slash);
        }
        int a = static_cast<int>(parseNumber(part.substr(0, dots), where));
        int b = static_cast<int>(parseNumber(rest, where));
        // A step of zero would keep the loop below from ending.
        if (step <= 0 || b < a) where.fail("frames=" + text + ": the range must run forwards");
        for (int n = a; n <= b; n += step) frames.push_back(n);
    }
    if (frames.empty()) where.fail("frames=" + text + " lists no frame");
    return frames;
}

// Any '%' that does not start "%d" or "%ld" rejects the name, so "%02d" and "%%" both fail.
// compare() shortens its range at the end of the string, so a trailing '%' is handled too.
bool hasNumberSlot(const std::string& name) {
    int slots = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '%') continue;
        if (name.compare(i, 2, "%d") == 0) {
            ++slots;
            ++i;
        } else if (name.compare(i, 3, "%ld") == 0) {
            ++slots;
            i += 2;
        } else {
            return false;
        }
    }
    return slots == 1;
}

// Plain replacement rather than printf, so any other '%' is copied through. It fills every slot it
// meets; that there is just one is for hasNumberSlot() to check.
std::string fillNumber(const std::string& format, int n) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format.compare(i, 2, "%d") == 0) {
            out += std::to_string(n);
            ++i;
        } else if (format.compare(i, 3, "%ld") == 0) {
            out += std::to_string(n);
            i += 2;
        } else {
            out += format[i];
        }
    }
    return out;
}

}  // namespace assetgen
