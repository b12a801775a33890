// ASCII helpers. Where the program compares names without regard to case
// (header cells, file extensions, parameter names, part names) it folds the
// letters A to Z alone; every other character, non-ASCII ones included, is
// compared as it is. Hex digits are read here too.
#pragma once

#include <string>
#include <string_view>

namespace text {

constexpr bool isAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool isAsciiLetter(char c) { return isAsciiUpper(c) || (c >= 'a' && c <= 'z'); }
constexpr bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

constexpr char asciiLower(char c) { return isAsciiUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char32_t asciiLower(char32_t c) { return (c >= U'A' && c <= U'Z') ? c - U'A' + U'a' : c; }

// Folds A-Z to a-z in place.
inline void asciiLowerInPlace(std::string& s) {
    for (char& c : s) c = asciiLower(c);
}
inline std::string asciiLower(std::string_view s) {
    std::string out(s);
    asciiLowerInPlace(out);
    return out;
}
constexpr bool asciiEqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

// The value of a hex digit (0-9, a-f, A-F), or -1.
constexpr int hexDigitValue(char c) {
    if (isAsciiDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace text
