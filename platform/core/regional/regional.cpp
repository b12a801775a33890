/*
 * Turns dates, times and numbers into text by the rules of a Settings value. current() returns the
 * settings put in place with setOverride when there are any, and the platform's otherwise.
 * formatDate, formatTime and formatDateTime pick a pattern from the settings and pass it to
 * formatPattern, which reads the strftime-like directives itself. formatGeneralNumber rounds to
 * significant digits through scientific to_chars, then writes fixed or E notation. formatFixed
 * writes plain digits with to_chars and hands them to formatDecimal, which rounds, groups the
 * whole part and places the decimal separator.
 */
#include "regional/regional.h"

#include "text/ascii.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace regional {
namespace {

std::optional<Settings>& overrideSlot() {
    static std::optional<Settings> slot;
    return slot;
}

// The weekday names of %a and %A are fixed English, indexed by c_encoding (0 is Sunday); unlike
// the month names, Settings does not hold them.
constexpr std::array<const char*, 7> kDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                              "Thursday", "Friday", "Saturday"};

// Writes the last two decimal digits of v, so 7 gives "07" and 123 gives "23".
void two(std::string& out, int v) {
    out.push_back(static_cast<char>('0' + (v / 10) % 10));
    out.push_back(static_cast<char>('0' + v % 10));
}

// Writes v padded with zeros to at least width digits, with the sign before the padding: (-5, 4)
// gives "-0005".
void digits(std::string& out, int v, int width) {
    char buf[16];
    int n = 0;
    bool neg = v < 0;
    // The negation is done in unsigned arithmetic so that the most negative int is handled too.
    unsigned u = neg ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
    do {
        buf[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    while (n < width) buf[n++] = '0';
    if (neg) out.push_back('-');
    while (n > 0) out.push_back(buf[--n]);
}

}  // namespace

Settings current() {
    if (overrideSlot()) return *overrideSlot();
    return platformSettings();
}

void setOverride(std::optional<Settings> settings) { overrideSlot() = std::move(settings); }

std::string formatPattern(std::string_view pattern, std::chrono::year_month_day date, int hour,
                          int minute, int second, const Settings& s) {
    std::string out;
    out.reserve(pattern.size() + 8);
    const int y = static_cast<int>(date.year());
    const int m = static_cast<int>(static_cast<unsigned>(date.month()));
    const int d = static_cast<int>(static_cast<unsigned>(date.day()));
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        // A '%' that ends the pattern is copied as it is.
        if (c != '%' || i + 1 == pattern.size()) {
            out.push_back(c);
            continue;
        }
        char f = pattern[++i];
        // glibc flag characters that change padding; honour '-' (no padding).
        bool noPad = false;
        // Flags are skipped and only '-' has an effect, so "%-d" on the 5th gives "5" and "%Od"
        // gives "05". A flag that ends the pattern stays in f and is copied by the default case,
        // as "%-".
        while ((f == '-' || f == '_' || f == '0' || f == 'E' || f == 'O') && i + 1 < pattern.size()) {
            if (f == '-') noPad = true;
            f = pattern[++i];
        }
        auto num2 = [&](int v) { noPad ? digits(out, v, 1) : two(out, v); };
        switch (f) {
            case 'd': num2(d); break;
            // %e pads with a space, not a zero: the 5th gives " 5", or "5" with '-'.
            case 'e': if (!noPad && d < 10) out.push_back(' '); digits(out, d, 1); break;
            case 'm': num2(m); break;
            // Year 33 gives "0033".
            case 'Y': digits(out, y, 4); break;
            // Adding 100 keeps the result in 0..99 where C++ % gives a negative remainder: year -1
            // gives "99".
            case 'y': two(out, ((y % 100) + 100) % 100); break;
            case 'C': two(out, y / 100); break;
            case 'H': num2(hour); break;
            // %k and %l pad with a space and ignore the '-' flag.
            case 'k': if (hour < 10) out.push_back(' '); digits(out, hour, 1); break;
            // Hour 0 and hour 12 give 12; hour 13 gives 1.
            case 'I': num2(hour % 12 == 0 ? 12 : hour % 12); break;
            case 'l': { int h = hour % 12 == 0 ? 12 : hour % 12; if (h < 10) out.push_back(' '); digits(out, h, 1); break; }
            case 'M': num2(minute); break;
            case 'S': num2(second); break;
            case 'p': out += hour < 12 ? s.amText : s.pmText; break;
            case 'P': out += text::asciiLower(hour < 12 ? s.amText : s.pmText); break;
            case 'T': two(out, hour); out.push_back(':'); two(out, minute); out.push_back(':'); two(out, second); break;
            case 'R': two(out, hour); out.push_back(':'); two(out, minute); break;
            case 'r': two(out, hour % 12 == 0 ? 12 : hour % 12); out.push_back(':'); two(out, minute); out.push_back(':'); two(out, second); out.push_back(' '); out += hour < 12 ? s.amText : s.pmText; break;
            case 'D': two(out, m); out.push_back('/'); two(out, d); out.push_back('/'); two(out, ((y % 100) + 100) % 100); break;
            case 'F': digits(out, y, 4); out.push_back('-'); two(out, m); out.push_back('-'); two(out, d); break;
            // m - 1 indexes 0..11, so the date must hold a month from 1 to 12.
            case 'B': out += s.monthNames[static_cast<size_t>(m - 1)]; break;
            case 'b': case 'h': out += s.abbreviatedMonthNames[static_cast<size_t>(m - 1)]; break;
            case 'A': case 'a': {
                auto wd = std::chrono::weekday(std::chrono::sys_days(date)).c_encoding();
                // %a takes the first three letters of the English name.
                if (f == 'A') out += kDays[wd]; else out.append(kDays[wd], 3);
                break;
            }
            case 'n': out.push_back('\n'); break;
            case 't': out.push_back('\t'); break;
            case '%': out.push_back('%'); break;
            // An unknown directive is copied with its percent sign: "%Q" stays "%Q".
            default: out.push_back('%'); out.push_back(f); break;
        }
    }
    return out;
}

std::string formatGeneralNumber(double value, const Settings& s, int significantDigits) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";
    // 17 significant digits are enough to tell any two doubles apart.
    if (significantDigits < 1) significantDigits = 1;
    if (significantDigits > 17) significantDigits = 17;
    char buf[64];
    // Rounds once, here: 1234.5678 at 6 digits gives "1.23457e+03". The digits and the exponent
    // are then read back out of that text.
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific,
                           significantDigits - 1);
    std::string_view sci(buf, static_cast<size_t>(r.ptr - buf));
    bool negative = false;
    if (!sci.empty() && sci.front() == '-') {
        negative = true;
        sci.remove_prefix(1);
    }
    const size_t ePos = sci.find('e');
    std::string digitsOnly;
    // Keeps the mantissa digits without the point: "123457".
    for (char c : sci.substr(0, ePos))
        if (c >= '0' && c <= '9') digitsOnly.push_back(c);
    int exponent = 0;
    std::string_view expText = sci.substr(ePos + 1);
    if (!expText.empty() && expText.front() == '+') expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
    while (digitsOnly.size() > 1 && digitsOnly.back() == '0') digitsOnly.pop_back();
    if (digitsOnly == "0") return "0";

    std::string out;
    if (negative) out.push_back('-');
    // Exponents -4..14 mean a magnitude of at least 0.0001 and at most 15 whole digits, so the
    // value is written in fixed notation: "123457" with exponent 3 gives "1234.57".
    if (exponent >= -4 && exponent <= 14) {
        if (exponent < 0) {
            out += "0";
            out += s.decimalSeparator;
            // "15" with exponent -3 gives "0.0015".
            out.append(static_cast<size_t>(-exponent - 1), '0');
            out += digitsOnly;
        } else {
            const auto intDigits = static_cast<size_t>(exponent) + 1;
            if (digitsOnly.size() <= intDigits) {
                out += digitsOnly;
                // "15" with exponent 3 gives "1500".
                out.append(intDigits - digitsOnly.size(), '0');
            } else {
                out.append(digitsOnly, 0, intDigits);
                out += s.decimalSeparator;
                out.append(digitsOnly, intDigits, std::string::npos);
            }
        }
        return out;
    }
    // Scientific form: "15" with exponent -7 gives "1,5E-7" with a comma separator. A positive
    // exponent has no sign: "1E20".
    out.push_back(digitsOnly[0]);
    if (digitsOnly.size() > 1) {
        out += s.decimalSeparator;
        out.append(digitsOnly, 1, std::string::npos);
    }
    out.push_back('E');
    if (exponent < 0) out.push_back('-');
    out += std::to_string(exponent < 0 ? -exponent : exponent);
    return out;
}

std::string formatDecimal(std::string_view plain, int decimals, const Settings& s) {
    const bool negative = !plain.empty() && plain.front() == '-';
    const std::string_view number = negative ? plain.substr(1) : plain;
    const size_t point = number.find('.');
    std::string whole(number.substr(0, point));
    std::string fraction(point == std::string_view::npos ? std::string_view{} : number.substr(point + 1));
    const auto isDigits = [](const std::string& t) {
        return t.find_first_not_of("0123456789") == std::string::npos;
    };
    // Empty text, a bare "-" or ".", a second '.' and any other character ("1e5") come back
    // unchanged. "-.5" is accepted.
    if ((whole.empty() && fraction.empty()) || !isDigits(whole) || !isDigits(fraction)) return std::string(plain);
    if (decimals < 0) decimals = 0;
    const auto keep = static_cast<size_t>(decimals);
    // Round half away from zero on the digits: whole and kept decimals as one
    // digit string, carried from the right.
    const bool up = fraction.size() > keep && fraction[keep] >= '5';
    // Too few decimals are padded: "12" at 2 decimals gives the digits "1200".
    fraction.resize(keep, '0');
    std::string all = (whole.empty() ? std::string("0") : whole) + fraction;
    if (up) {
        // Carries from the right: "9.995" at 2 decimals gives "999", then "1000", then "10" and
        // "00".
        size_t i = all.size();
        while (i > 0 && all[i - 1] == '9') all[--i] = '0';
        if (i == 0)
            all.insert(all.begin(), '1');
        else
            ++all[i - 1];
    }
    whole = all.substr(0, all.size() - keep);
    fraction = all.substr(all.size() - keep);
    // Leading zeros go but one is kept: "000" gives "0". whole always has at least one digit,
    // because all holds keep + 1 or more digits.
    const size_t firstDigit = std::min(whole.find_first_not_of('0'), whole.size() - 1);
    whole.erase(0, firstDigit);

    std::string out;
    // No minus sign when every digit is zero: "-0.001" at 2 decimals gives "0.00".
    if (negative && all.find_first_not_of('0') != std::string::npos) out.push_back('-');
    for (size_t i = 0; i < whole.size(); ++i) {
        // A separator goes before each position with a multiple of three digits still to come:
        // "1234567" gives 1,234,567 with a comma separator.
        if (i > 0 && (whole.size() - i) % 3 == 0) out += s.digitGroupSeparator;
        out.push_back(whole[i]);
    }
    if (keep > 0) out += s.decimalSeparator + fraction;
    return out;
}

std::string formatFixed(double value, int decimals, const Settings& s) {
    if (!std::isfinite(value)) return formatGeneralNumber(value, s);
    // 400 characters hold the widest fixed form of a double: up to 309 whole digits, the sign, the
    // point and 17 decimals.
    decimals = std::clamp(decimals, 0, 17);
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    // to_chars has already rounded to decimals by the exact binary value, so 2.675 may come out as
    // "2.67". formatDecimal then only groups and places the separator, since no further digits are
    // left to round.
    return formatDecimal(std::string_view(buf, static_cast<size_t>(r.ptr - buf)), decimals, s);
}

std::string formatDate(std::chrono::year_month_day date, const Settings& s) {
    return formatPattern(s.shortDateFormat, date, 0, 0, 0, s);
}

std::string formatTime(int hour, int minute, int second, const Settings& s) {
    // The date is fixed so that date directives in a time pattern still have a valid date to
    // print.
    return formatPattern(s.longTimeFormat, std::chrono::year_month_day{std::chrono::year{2000},
                                                                        std::chrono::January,
                                                                        std::chrono::day{1}},
                         hour, minute, second, s);
}

std::string formatDateTime(std::chrono::year_month_day date, int hour, int minute, int second,
                           const Settings& s) {
    std::string out = formatDate(date, s);
    // At exactly midnight the date stands alone.
    if (hour != 0 || minute != 0 || second != 0) {
        out.push_back(' ');
        out += formatTime(hour, minute, second, s);
    }
    return out;
}

}  // namespace regional
