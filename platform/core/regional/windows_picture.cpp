#include "regional/windows_picture.h"

namespace regional {
namespace {

// The directive for a run of `count` copies of the picture letter `c`; the
// letter itself when it is no picture letter.
std::string directive(char c, std::size_t count) {
    switch (c) {
        case 'd':
            if (count == 1) return "%-d";
            if (count == 2) return "%d";
            return count == 3 ? "%a" : "%A";
        case 'M':
            if (count == 1) return "%-m";
            if (count == 2) return "%m";
            return count == 3 ? "%b" : "%B";
        case 'y': return count <= 2 ? "%y" : "%Y";
        case 'h': return count == 1 ? "%-I" : "%I";
        case 'H': return count == 1 ? "%-H" : "%H";
        case 'm': return count == 1 ? "%-M" : "%M";
        case 's': return count == 1 ? "%-S" : "%S";
        case 't': return "%p";
        case 'g': return "";
        default: break;
    }
    std::string literal;
    for (std::size_t i = 0; i < count; ++i) literal += c == '%' ? "%%" : std::string(1, c);
    return literal;
}

}  // namespace

std::string formatFromWindowsPicture(std::string_view picture) {
    std::string out;
    std::size_t i = 0;
    while (i < picture.size()) {
        const char c = picture[i];
        if (c == '\'') {
            // Quoted text; '' inside or outside quotes is one quote.
            std::size_t j = i + 1;
            for (; j < picture.size(); ++j) {
                if (picture[j] != '\'') {
                    out += picture[j] == '%' ? "%%" : std::string(1, picture[j]);
                } else if (j + 1 < picture.size() && picture[j + 1] == '\'') {
                    out.push_back('\'');
                    ++j;
                } else {
                    break;
                }
            }
            if (j == i + 1 && j < picture.size()) out.push_back('\'');  // '' outside quotes
            i = j + 1;
            continue;
        }
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c) ++run;
        out += directive(c, run);
        i += run;
    }
    return out;
}

}  // namespace regional
