/*
 * Decides whether a number format code shows a date, a time of day or a plain number.
 * classifyFormatCode looks only at the first section of the code. It walks that section token by
 * token, skipping quoted text, escaped characters, non-elapsed bracketed tags and exponent
 * markers, and records the date and time parts it meets. A run of m stays ambiguous until the scan
 * ends and is then settled by its neighbouring parts. builtinFormatClass answers the same question
 * for built-in format ids from fixed ranges.
 */
#include "xlsx/internal/number_format.h"

#include <vector>

#include "text/ascii.h"

namespace xlsx {
namespace {

using text::asciiLower;

// at must not exceed s.size(), or the unsigned subtraction wraps; classifyFormatCode only calls it
// with i < s.size().
bool startsWithNoCase(std::string_view s, size_t at, std::string_view word) {
    return s.size() - at >= word.size() && text::asciiEqualsIgnoringCase(s.substr(at, word.size()), word);
}

// MonthOrMinute marks a run of m outside brackets; it is resolved to Month or Minute only after
// all parts are collected.
enum class Part : uint8_t { Day, Month, MonthOrMinute, Year, Era, Weekday, Hour, Minute, Second, SubSecond, AmPm };

// Month counts as a date part while Minute does not, so how MonthOrMinute is resolved decides
// between Date and Time.
bool isDatePart(Part p) {
    return p == Part::Day || p == Part::Month || p == Part::Year || p == Part::Era ||
           p == Part::Weekday;
}

// The first section: up to the first ";" that is not quoted, escaped or bracketed.
std::string_view firstSection(std::string_view code) {
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        // A ';' inside quotes or brackets does not end the section, so "\"a;b\"0;-0" yields
        // "\"a;b\"0". An unclosed quote or bracket makes the whole code the first section.
        if (c == '"') {
            const size_t close = code.find('"', i + 1);
            if (close == std::string_view::npos) return code;
            i = close;
        } else if (c == '\\' || c == '_' || c == '*') {
            // Skips the following character, so "\;" does not end the section; after _ or * that
            // character is only padding or fill.
            ++i;
        } else if (c == '[') {
            const size_t close = code.find(']', i + 1);
            if (close == std::string_view::npos) return code;
            i = close;
        } else if (c == ';') {
            return code.substr(0, i);
        }
    }
    return code;
}

// [h], [hh], [m], [mm], [s], [ss]: elapsed time.
bool elapsedPart(std::string_view inner, Part& part) {
    // Only runs of one letter count: "[hh]" gives Hour and "[Mm]" gives Minute, while "[hm]" and
    // "[Red]" return false and add nothing. A bracketed m always means Minute, never Month.
    if (inner.empty()) return false;
    const char first = asciiLower(inner[0]);
    if (first != 'h' && first != 'm' && first != 's') return false;
    for (char c : inner)
        if (asciiLower(c) != first) return false;
    part = first == 'h' ? Part::Hour : first == 'm' ? Part::Minute : Part::Second;
    return true;
}

}  // namespace

FormatClass classifyFormatCode(std::string_view code) {
    const std::string_view s = firstSection(code);
    std::vector<Part> parts;
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        const char l = asciiLower(c);
        if (c == '"') {
            const size_t close = s.find('"', i + 1);
            i = close == std::string_view::npos ? s.size() : close + 1;
            continue;
        }
        if (c == '\\' || c == '_' || c == '*') {
            // Steps over the marker and the character it governs; i may pass s.size(), which
            // simply ends the loop.
            i += 2;
            continue;
        }
        if (c == '[') {
            const size_t close = s.find(']', i + 1);
            // An unclosed bracket stops the scan, and the parts found so far decide the result.
            if (close == std::string_view::npos) break;
            Part p{};
            if (elapsedPart(s.substr(i + 1, close - i - 1), p)) parts.push_back(p);
            i = close + 1;
            continue;
        }
        // Skipped whole so that the e and a letters inside "General" are not read as era or
        // weekday.
        if (startsWithNoCase(s, i, "general")) {
            i += 7;
            continue;
        }
        if (startsWithNoCase(s, i, "am/pm")) {
            parts.push_back(Part::AmPm);
            i += 5;
            continue;
        }
        if (startsWithNoCase(s, i, "a/p")) {
            parts.push_back(Part::AmPm);
            i += 3;
            continue;
        }
        // E+ or E- is scientific notation, so "0.00E+00" adds no part; an e that is not followed
        // by a sign is counted as an era.
        if (l == 'e' && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
            i += 2;  // a number's exponent
            continue;
        }
        // A run of one letter in any case is a single part: "yyyy" adds one Year and "MMM" one
        // MonthOrMinute.
        size_t run = 1;
        while (i + run < s.size() && asciiLower(s[i + run]) == l) ++run;
        switch (l) {
            case 'd': parts.push_back(Part::Day); break;
            case 'y': parts.push_back(Part::Year); break;
            case 'e': case 'g': case 'b': parts.push_back(Part::Era); break;
            case 'h': parts.push_back(Part::Hour); break;
            case 's': parts.push_back(Part::Second); break;
            case 'm': parts.push_back(Part::MonthOrMinute); break;
            case 'a':
                // Only a run of three or more a letters names a weekday; "a" or "aa" adds nothing.
                if (run >= 3) parts.push_back(Part::Weekday);
                break;
            case '.':
                // "ss.0", "ss.00": fractions of a second.
                if (!parts.empty() && parts.back() == Part::Second && i + run < s.size() &&
                    s[i + run] == '0') {
                    // The zeros after the dot are consumed with it, so they are not scanned again
                    // as separate tokens.
                    parts.push_back(Part::SubSecond);
                    while (i + run < s.size() && s[i + run] == '0') ++run;
                }
                break;
            default: break;
        }
        i += run;
    }
    // A code with no part, such as "0.00" or "#,##0", is a number.
    if (parts.empty()) return FormatClass::Number;
    bool date = false;
    for (size_t k = 0; k < parts.size(); ++k) {
        Part p = parts[k];
        // Neighbours are taken from the parts list, not from adjacent characters. "h:mm" gives
        // Hour then Minute, so the result is Time. In "yyyy-mm-dd" the m run follows Year and
        // precedes Day, so it becomes Month and the result is Date. "mm:ss" resolves to Minute,
        // giving Time.
        if (p == Part::MonthOrMinute) {
            const bool afterHour = k > 0 && parts[k - 1] == Part::Hour;
            const bool beforeSecond = k + 1 < parts.size() && parts[k + 1] == Part::Second;
            p = (afterHour || beforeSecond) ? Part::Minute : Part::Month;
        }
        if (isDatePart(p)) date = true;
    }
    // Any date part wins over time parts, so "d/m/yyyy h:mm" is a Date. Parts that are all time
    // parts give Time.
    return date ? FormatClass::Date : FormatClass::Time;
}

FormatClass builtinFormatClass(uint32_t id) {
    // Ids that fall in none of these ranges, 0 among them, are treated as numbers.
    if ((id >= 14 && id <= 17) || id == 22) return FormatClass::Date;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47)) return FormatClass::Time;
    if (id == 32 || id == 33) return FormatClass::Time;
    if ((id >= 27 && id <= 36) || (id >= 50 && id <= 58)) return FormatClass::Date;
    return FormatClass::Number;
}

}  // namespace xlsx
