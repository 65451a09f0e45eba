// Small string helpers shared by the engine's readers.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

namespace stage {

// printf into a std::string.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

bool startsWith(std::string_view s, std::string_view prefix);
bool endsWith(std::string_view s, std::string_view suffix);

// The directory part of a path including its trailing '/', or "" for a bare name.
std::string directoryOf(std::string_view path);
// The last path component.
std::string baseNameOf(std::string_view path);

// Leading decimal integer ("12abc" -> 12, "abc" -> 0, "-3" -> -3), the rule the game's data files use.
long leadingInteger(std::string_view s);

}  // namespace stage
