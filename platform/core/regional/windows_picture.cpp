/*
 * Converts between Windows date and time pictures and the percent directives of regional.h, in
 * both directions. formatFromWindowsPicture walks the picture, copying quoted text and handing
 * each run of one repeated character to directive, which chooses by letter and run length.
 * windowsPictureFromFormat collects literal characters in a buffer, maps each directive through
 * pictureOf, and flushes the buffer through appendLiteral before each picture so that a whole run
 * of text is quoted at once.
 */
#include "regional/windows_picture.h"

#include <algorithm>

namespace regional {
namespace {

// The directive for a run of `count` copies of the picture letter `c`; the
// letter itself when it is no picture letter.
std::string directive(char c, std::size_t count) {
    switch (c) {
        case 'd':
            if (count == 1) return "%-d";
            if (count == 2) return "%d";
            // Three letters give the abbreviated name and four or more the full one, so "dddd" and
            // "ddddd" both become "%A".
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
    // A run of any other character is copied as it stands, each '%' doubled so that it stays
    // literal.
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
            // Reached for "''" outside quotes, where the quote after the opening one closes
            // nothing; an unclosed quote at the very end adds nothing, and i then passes the end,
            // ending the loop.
            if (j == i + 1 && j < picture.size()) out.push_back('\'');  // '' outside quotes
            i = j + 1;
            continue;
        }
        // Example: "dd.MM.yyyy" splits into dd, ., MM, ., yyyy and gives "%d.%m.%Y"; "h:mm tt"
        // gives "%-I:%M %p".
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c) ++run;
        out += directive(c, run);
        i += run;
    }
    return out;
}

namespace {

// The picture of one directive (its flags already read); nullptr when it has
// none, so that it stays literal text.
const char* pictureOf(char directive, bool unpadded) {
    switch (directive) {
        case 'd': return unpadded ? "d" : "dd";
        case 'e': return "d";
        case 'm': return unpadded ? "M" : "MM";
        case 'Y': return "yyyy";
        case 'y': return "yy";
        case 'b': case 'h': return "MMM";
        case 'B': return "MMMM";
        case 'a': return "ddd";
        case 'A': return "dddd";
        case 'H': return unpadded ? "H" : "HH";
        case 'k': return "H";
        case 'I': return unpadded ? "h" : "hh";
        case 'l': return "h";
        case 'M': return unpadded ? "m" : "mm";
        case 'S': return unpadded ? "s" : "ss";
        case 'p': case 'P': return "tt";
        case 'T': return "HH:mm:ss";
        case 'R': return "HH:mm";
        case 'r': return "hh:mm:ss tt";
        case 'D': return "MM/dd/yy";
        case 'F': return "yyyy-MM-dd";
        default: return nullptr;
    }
}

// Literal text as a picture writes it.
void appendLiteral(std::string& out, std::string_view text) {
    // One letter, quote or byte of 0x80 or above quotes the whole run; an empty run adds nothing.
    const bool quote = std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x80 || c == '\'' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
    if (!quote) {
        out += text;
        return;
    }
    out.push_back('\'');
    for (char c : text) {
        if (c == '\'') out.push_back('\'');
        out.push_back(c);
    }
    out.push_back('\'');
}

}  // namespace

std::string windowsPictureFromFormat(std::string_view format) {
    std::string out;
    std::string literal;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // A '%' in last place names nothing, so it stays literal text.
        if (format[i] != '%' || i + 1 == format.size()) {
            literal.push_back(format[i]);
            continue;
        }
        const std::size_t start = i;
        char f = format[++i];
        bool unpadded = false;
        // '-' and '_' ask for the unpadded picture; '0', 'E' and 'O' change nothing. If the format
        // ends inside the flags, the last flag is taken as the letter, finds no picture, and "%-"
        // stays literal.
        while ((f == '-' || f == '_' || f == '0' || f == 'E' || f == 'O') && i + 1 < format.size()) {
            unpadded = unpadded || f == '-' || f == '_';
            f = format[++i];
        }
        const char* picture = pictureOf(f, unpadded);
        if (picture == nullptr) {
            if (f == '%') literal.push_back('%');
            else if (f == 'n') literal.push_back('\n');
            else if (f == 't') literal.push_back('\t');
            else literal.append(format.substr(start, i - start + 1));
            continue;
        }
        // Example: "%d. %B %Y" gives "dd. MMMM yyyy", while "%H h %M" gives "HH' h 'mm" because
        // the literal " h " holds a letter and is quoted whole.
        appendLiteral(out, literal);
        literal.clear();
        out += picture;
    }
    appendLiteral(out, literal);
    return out;
}

}  // namespace regional
