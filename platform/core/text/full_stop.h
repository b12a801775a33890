// The rule of the messages the program shows: a message whose last character
// has a code above the full stop's (46) - a letter, a digit, a quotation
// mark, any character beyond ASCII - gets a full stop appended; one that ends
// in a full stop, "!", ")", a space, a hyphen or a comma is shown as it is.
#pragma once

#include <string>

namespace text {

// In UTF-8 and in UTF-16 alike the last code unit tells: every unit of a
// character beyond ASCII is above 46.
inline bool needsFullStop(char32_t lastCodeUnit) { return lastCodeUnit > U'.'; }

// The message (UTF-8) as it is shown.
inline std::string withFullStop(std::string utf8) {
    if (!utf8.empty() && needsFullStop(static_cast<unsigned char>(utf8.back()))) utf8 += '.';
    return utf8;
}

}  // namespace text
