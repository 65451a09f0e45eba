// The string helpers of Strings.h. Paths are split at the last '/' only: no other separator, no
// normalisation. leadingInteger() skips leading whitespace, takes one optional sign and saturates at
// +/-LONG_MAX rather than overflowing.
#include "engine/base/Strings.h"

#include <climits>
#include <cstdio>

namespace stage {

std::string formatString(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // This pass only measures: with a null buffer vsnprintf returns the length needed. It uses up
    // args, so the writing pass below needs the copy.
    int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out;
    // Empty output or a formatting error (negative n) leaves the result empty.
    if (n > 0) {
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, copy);
        out.resize(static_cast<size_t>(n));
    }
    va_end(copy);
    return out;
}

// substr clamps the count, so an s shorter than prefix compares unequal rather than throwing.
bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool endsWith(std::string_view s, std::string_view suffix) {
    // The size test must come first: with a longer suffix the unsigned subtraction would wrap and
    // substr would throw.
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string directoryOf(std::string_view path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string baseNameOf(std::string_view path) {
    size_t slash = path.find_last_of('/');
    // A path ending in '/' gives an empty name.
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

long leadingInteger(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    long value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        int digit = s[i] - '0';
        // Tested before multiplying, as signed overflow is undefined. With a 32-bit long,
        // 214748364 still takes a 7 but saturates on an 8.
        if (value > (LONG_MAX - digit) / 10) return negative ? -LONG_MAX : LONG_MAX;  // saturate
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

}  // namespace stage
