// Calendar arithmetic and the server's ISO date and time texts, without the C
// library's locale.
#include "db/calendar.h"
#include "db/db.h"
#include "db/internal/db_internal.h"

#include <charconv>

namespace db {

// Counts years from March so the leap day falls last and each month's start comes from (153 * mp +
// 2) / 5; era is floored, so negative years work too. For example, 1970-01-01 becomes y = 1969,
// era 4, yoe 369, mp 10, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t mp = m > 2 ? m - 3 : m + 9;
    const int64_t doy = (153 * mp + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Reverses daysFromCivil: adding 719468 counts from 0000-03-01, and the floored era handles days
// before that. yoe removes the era's leap days before dividing by 365, and January and February
// take the next year. For example, 11017 gives 2000-03-01.
void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

}  // namespace db

namespace db::detail {

// Rejects dates such as February 30 before counting days. The count is narrowed to int32_t.
int32_t daysFromCivil(std::chrono::year_month_day ymd) {
    if (!ymd.ok()) throw Error("Invalid date");
    return static_cast<int32_t>(daysFromCivil(static_cast<int>(ymd.year()),
                                              static_cast<unsigned>(ymd.month()),
                                              static_cast<unsigned>(ymd.day())));
}

namespace {

constexpr int64_t kMicrosPerDay = 86400LL * 1000000LL;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Exactly `count` digits at s[pos].
bool fixedDigits(std::string_view s, size_t pos, size_t count, unsigned& value) {
    if (pos + count > s.size()) return false;
    unsigned v = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (!isDigit(s[i])) return false;
        v = v * 10 + static_cast<unsigned>(s[i] - '0');
    }
    value = v;
    return true;
}

// "YYYY-MM-DD" (a year of four digits or more) at the start of s; pos is left
// after it.
bool parseDatePart(std::string_view s, size_t& pos, int64_t& y, unsigned& m, unsigned& d) {
    // The year takes four to nine digits, so from_chars always fits it in int64_t. For
    // "2024-05-06", i is 4 and pos ends at 10, past the day.
    size_t i = 0;
    while (i < s.size() && isDigit(s[i])) ++i;
    if (i < 4 || i > 9) return false;
    int64_t year = 0;
    std::from_chars(s.data(), s.data() + i, year);
    if (i >= s.size() || s[i] != '-') return false;
    if (!fixedDigits(s, i + 1, 2, m) || i + 3 >= s.size() || s[i + 3] != '-') return false;
    if (!fixedDigits(s, i + 4, 2, d)) return false;
    if (m < 1 || m > 12 || d < 1 || d > 31) return false;
    y = year;
    pos = i + 6;
    return true;
}

// Removes " BC" from s itself, so the caller goes on parsing the rest.
bool endsWithBc(std::string_view& s) {
    if (s.size() >= 3 && s.substr(s.size() - 3) == " BC") {
        s.remove_suffix(3);
        return true;
    }
    return false;
}

}  // namespace

// "infinity" and "-infinity" map to the column's two reserved values.
bool parseDate(std::string_view s, int32_t& days) {
    if (s == "infinity") {
        days = Column::kDateInfinity;
        return true;
    }
    if (s == "-infinity") {
        days = Column::kDateMinusInfinity;
        return true;
    }
    const bool bc = endsWithBc(s);
    size_t pos = 0;
    int64_t y = 0;
    unsigned m = 0, d = 0;
    if (!parseDatePart(s, pos, y, m, d) || pos != s.size()) return false;
    // There is no year zero in BC counting: 1 BC becomes year 0, and 44 BC becomes -43.
    if (bc) y = 1 - y;
    const int64_t v = daysFromCivil(y, m, d);
    // A real date may not land on or beyond a reserved value, or it would read back as infinity.
    if (v <= Column::kDateMinusInfinity || v >= Column::kDateInfinity) return false;
    days = static_cast<int32_t>(v);
    return true;
}

bool parseDateTime(std::string_view s, int64_t& micros) {
    if (s == "infinity") {
        micros = Column::kDateTimeInfinity;
        return true;
    }
    if (s == "-infinity") {
        micros = Column::kDateTimeMinusInfinity;
        return true;
    }
    const bool bc = endsWithBc(s);
    size_t pos = 0;
    int64_t y = 0;
    unsigned mo = 0, d = 0;
    if (!parseDatePart(s, pos, y, mo, d)) return false;
    unsigned hh = 0, mi = 0, ss = 0;
    if (pos >= s.size() || s[pos] != ' ') return false;
    if (!fixedDigits(s, pos + 1, 2, hh) || pos + 3 >= s.size() || s[pos + 3] != ':') return false;
    if (!fixedDigits(s, pos + 4, 2, mi) || pos + 6 >= s.size() || s[pos + 6] != ':') return false;
    if (!fixedDigits(s, pos + 7, 2, ss)) return false;
    // Hour 24 and second 60 (a leap second) are accepted as they come.
    if (hh > 24 || mi > 59 || ss > 60) return false;
    pos += 9;
    int64_t fraction = 0;
    // Keeps only the first six digits and pads short fractions: ".5" becomes 500000 microseconds,
    // and ".1234567" becomes 123456. A dot with no digits is refused.
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        int digits = 0;
        while (pos < s.size() && isDigit(s[pos])) {
            if (digits < 6) {
                fraction = fraction * 10 + (s[pos] - '0');
                ++digits;
            }
            ++pos;
        }
        if (digits == 0) return false;
        for (; digits < 6; ++digits) fraction *= 10;
    }
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
        // The session's UTC offset: the wall clock is kept as the server wrote it.
        ++pos;
        unsigned part = 0;
        if (!fixedDigits(s, pos, 2, part)) return false;
        pos += 2;
        // Offset parts such as "+05:30" or "+05:30:15" are only checked and skipped.
        while (pos < s.size() && s[pos] == ':') {
            if (!fixedDigits(s, pos + 1, 2, part)) return false;
            pos += 3;
        }
    }
    if (pos != s.size()) return false;
    if (bc) y = 1 - y;
    const int64_t days = daysFromCivil(y, mo, d);
    // Beyond about 290,000 years the microseconds would not fit; the server's
    // range ends far earlier (year 294276).
    if (days > 106000000LL || days < -106000000LL) return false;
    micros = days * kMicrosPerDay + ((static_cast<int64_t>(hh) * 60 + mi) * 60 + ss) * 1000000LL + fraction;
    return true;
}

namespace {

// Zeros go before the digits and longer values are kept whole: 7 at width 4 gives "0007", and
// 12345 stays "12345".
void appendPadded(std::string& out, int64_t value, int width) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;
    for (auto len = static_cast<int>(end - buf); len < width; ++len) out.push_back('0');
    out.append(buf, end);
}

void appendDate(std::string& out, int64_t days) {
    int64_t y = 0;
    unsigned m = 0, d = 0;
    civilFromDays(days, y, m, d);
    // Years before year 0 get a minus sign and then their size: -43 gives "-0043", not a BC
    // suffix.
    if (y < 0) {
        out.push_back('-');
        y = -y;
    }
    appendPadded(out, y, 4);
    out.push_back('-');
    appendPadded(out, m, 2);
    out.push_back('-');
    appendPadded(out, d, 2);
}

// Rounds toward minus infinity, so times before 1970 still get a non-negative time of day.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

std::string formatDate(int32_t days) {
    if (days == Column::kDateInfinity) return "infinity";
    if (days == Column::kDateMinusInfinity) return "-infinity";
    std::string out;
    out.reserve(10);
    appendDate(out, days);
    return out;
}

std::string formatDateTime(int64_t micros) {
    if (micros == Column::kDateTimeInfinity) return "infinity";
    if (micros == Column::kDateTimeMinusInfinity) return "-infinity";
    // Example: -1 microsecond gives days -1 and rest 86399999999, which prints as 1969-12-31
    // 23:59:59.999999.
    const int64_t days = floorDiv(micros, kMicrosPerDay);
    int64_t rest = micros - days * kMicrosPerDay;
    std::string out;
    out.reserve(26);
    appendDate(out, days);
    const int64_t fraction = rest % 1000000;
    rest /= 1000000;
    out.push_back(' ');
    appendPadded(out, rest / 3600, 2);
    out.push_back(':');
    appendPadded(out, rest / 60 % 60, 2);
    out.push_back(':');
    appendPadded(out, rest % 60, 2);
    // The fraction appears only when it is nonzero, always as six digits: half a second gives
    // ".500000".
    if (fraction != 0) {
        out.push_back('.');
        appendPadded(out, fraction, 6);
    }
    return out;
}

}  // namespace db::detail
