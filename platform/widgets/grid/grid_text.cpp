/*
 * Case-folds UTF-8 text and formats dates and numbers for grid cells. Folding lowercases ASCII
 * directly, passes each well-formed multi-byte sequence through QChar's case folding, and copies
 * malformed bytes unchanged. foldSameLength is a variant that writes into a caller buffer the size
 * of the input, and it gives up when a folded character would change its byte length.
 * DisplayFormat compiles a date pattern once into tokens, and its append walks those tokens for
 * each value. NumberFormat reduces a digit pattern to a decimal count and a grouping flag for the
 * regional formatter, and appendGeneralNumber writes values with at most two decimals itself.
 */
#include "grid/internal/grid_text.h"

#include "text/utf8.h"

#include <QChar>

#include <cmath>
#include <cstring>

namespace grid {

namespace {

// Decodes one UTF-8 sequence at text[i]; returns its length, 0 when malformed.
size_t decodeUtf8(std::string_view text, size_t i, char32_t& cp) {
    // The caller must pass i < text.size(). Lead bytes 0x80 to 0xC1 are rejected because they are
    // continuation bytes or could only start overlong two-byte forms; bytes 0xF5 and above are
    // rejected as well.
    const auto b0 = static_cast<unsigned char>(text[i]);
    size_t len = 0;
    // Each branch keeps the payload bits of the lead byte, and the loop below shifts in six bits
    // per continuation byte.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1Fu;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0Fu;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of text counts as malformed.
    if (i + len > text.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0u) != 0x80u) return 0;
        // Example: E2 82 AC gives 0x2, then 0x82, then 0x20AC, with len 3.
        cp = (cp << 6) | (b & 0x3Fu);
    }
    // Rejects overlong three- and four-byte forms, values past U+10FFFF and UTF-16 surrogates.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

void encodeUtf8(char32_t cp, std::string& out) { text::appendUtf8(out, cp); }

// Left-pads with zeros to width digits after any minus sign and never truncates. For example, 7
// with width 2 gives "07", and 12345 with width 4 gives "12345".
void appendDigits(int value, int width, std::string& out) {
    char buf[16];
    int n = 0;
    unsigned v = value < 0 ? static_cast<unsigned>(-value) : static_cast<unsigned>(value);
    // Digits are collected least significant first and then emitted in reverse; the do-loop makes
    // zero produce "0".
    do {
        buf[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (value < 0) out.push_back('-');
    for (int k = n; k < width; ++k) out.push_back('0');
    while (n > 0) out.push_back(buf[--n]);
}

}  // namespace

// Appends to out without clearing it. Each bad byte is copied on its own, so decoding resyncs at
// the next byte. The output can be longer or shorter than the input when folding changes the
// encoded length.
void appendFolded(std::string_view text, std::string& out) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b >= 'A' && b <= 'Z' ? b + 32 : b));
            ++i;
            continue;
        }
        char32_t cp = 0;
        const size_t len = decodeUtf8(text, i, cp);
        if (len == 0) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        encodeUtf8(QChar::toCaseFolded(cp), out);
        i += len;
    }
}

// out must hold at least text.size() bytes, and every byte keeps its offset from text. Returns
// false at the first code point whose folded form encodes to a different byte count; bytes before
// it are already written and later ones are not.
bool foldSameLength(std::string_view text, char* out) {
    const size_t n = text.size();
    const char* in = text.data();
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    size_t i = 0;
    while (i < n) {
        // The eight-byte path runs only when all eight bytes are ASCII. Otherwise this pass
        // handles a single byte or sequence.
        if (i + 8 <= n) {
            uint64_t w;
            std::memcpy(&w, in + i, 8);
            if ((w & kHigh) == 0) {
                // Eight ASCII bytes: set 0x20 on those from 'A' to 'Z'.
                const uint64_t geA = w + (0x80 - 'A') * kOnes;
                // Example 'Q' = 0x51: 0x51+0x3F = 0x90 has the high bit set and 0x51+0x25 = 0x76
                // does not. Their XOR leaves 0x80, which is shifted to 0x20 to give 0x71 'q'.
                // Bytes below 0x80 never carry into their neighbour.
                const uint64_t gtZ = w + (0x80 - 'Z' - 1) * kOnes;
                w |= ((geA ^ gtZ) & kHigh) >> 2;
                std::memcpy(out + i, &w, 8);
                i += 8;
                continue;
            }
        }
        const auto b = static_cast<unsigned char>(in[i]);
        if (b < 0x80) {
            out[i] = static_cast<char>(b >= 'A' && b <= 'Z' ? b + 32 : b);
            ++i;
            continue;
        }
        char32_t cp = 0;
        const size_t len = decodeUtf8(text, i, cp);
        if (len == 0) {
            out[i] = static_cast<char>(b);
            ++i;
            continue;
        }
        // The length check re-encodes into a scratch string and compares its size with the source
        // sequence.
        std::string enc;
        encodeUtf8(QChar::toCaseFolded(cp), enc);
        if (enc.size() != len) return false;
        std::memcpy(out + i, enc.data(), len);
        i += len;
    }
    return true;
}

std::string folded(std::string_view text) {
    std::string out;
    // The reserve is only a guess, because appendFolded may grow the string past it.
    out.reserve(text.size());
    appendFolded(text, out);
    return out;
}

bool isAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Reads the pattern case-insensitively. Each run of one letter becomes a field whose length picks
// the form, and other characters and quoted text become literals; adjacent literals merge into one
// token. For example, "dd.mm.yyyy" gives Day2, ".", Month2, ".", Year4.
DisplayFormat::DisplayFormat(std::string_view pattern) : pattern_(pattern) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    bool afterHour = false;
    size_t i = 0;
    auto literal = [&](std::string_view s) {
        if (!tokens_.empty() && tokens_.back().tok == Tok::Literal)
            tokens_.back().literal += s;
        else
            tokens_.push_back({Tok::Literal, std::string(s)});
    };
    while (i < pattern.size()) {
        const char c = lower(pattern[i]);
        size_t run = 1;
        while (i + run < pattern.size() && lower(pattern[i + run]) == c) ++run;
        // A quote opens a literal that runs to the next quote of the same kind. An unclosed quote
        // makes the rest of the pattern literal.
        if (c == '"' || c == '\'') {
            const size_t close = pattern.find(pattern[i], i + 1);
            const size_t end = close == std::string_view::npos ? pattern.size() : close;
            literal(pattern.substr(i + 1, end - i - 1));
            i = end == pattern.size() ? end : end + 1;
            continue;
        }
        switch (c) {
        case 'y':
            // Three or more y give a four-digit year, so "yyy" also yields Year4.
            tokens_.push_back({run >= 3 ? Tok::Year4 : Tok::Year2, {}});
            break;
        case 'm':
            // An m means minutes only after an hour field, even with separators between them.
            // "hh:mm" gives Hour2, ":", Minute2, but a leading "mm" is a month.
            if (afterHour)
                tokens_.push_back({run >= 2 ? Tok::Minute2 : Tok::Minute1, {}});
            else
                tokens_.push_back({run >= 2 ? Tok::Month2 : Tok::Month1, {}});
            afterHour = false;
            break;
        case 'd':
            tokens_.push_back({run >= 2 ? Tok::Day2 : Tok::Day1, {}});
            break;
        case 'h':
            tokens_.push_back({run >= 2 ? Tok::Hour2 : Tok::Hour1, {}});
            afterHour = true;
            // The hour branch skips the reset below, so the flag survives to the next field.
            i += run;
            continue;
        case 'n':
            tokens_.push_back({run >= 2 ? Tok::Minute2 : Tok::Minute1, {}});
            break;
        case 's':
            tokens_.push_back({run >= 2 ? Tok::Second2 : Tok::Second1, {}});
            break;
        default:
            literal(pattern.substr(i, run));
            i += run;
            continue;  // a separator keeps "after hour"
        }
        // Any field other than h ends the hour context, so in "hh:ss:mm" the final m is a month.
        if (c != 'm') afterHour = false;
        i += run;
    }
}

// Appends the fields in token order; the values are not range-checked.
void DisplayFormat::append(int year, int month, int day, int hour, int minute, int second,
                           std::string& out) const {
    for (const Token& t : tokens_) {
        switch (t.tok) {
        case Tok::Literal: out += t.literal; break;
        case Tok::Year4: appendDigits(year, 4, out); break;
        // The double modulo keeps the result in 0..99 for negative years too. For example, 2024
        // gives 24 and -5 gives 95.
        case Tok::Year2: appendDigits(((year % 100) + 100) % 100, 2, out); break;
        case Tok::Month2: appendDigits(month, 2, out); break;
        case Tok::Month1: appendDigits(month, 1, out); break;
        case Tok::Day2: appendDigits(day, 2, out); break;
        case Tok::Day1: appendDigits(day, 1, out); break;
        case Tok::Hour2: appendDigits(hour, 2, out); break;
        case Tok::Hour1: appendDigits(hour, 1, out); break;
        case Tok::Minute2: appendDigits(minute, 2, out); break;
        case Tok::Minute1: appendDigits(minute, 1, out); break;
        case Tok::Second2: appendDigits(second, 2, out); break;
        case Tok::Second1: appendDigits(second, 1, out); break;
        }
    }
}

// Accepts only #, comma, 0 and period, with at least one 0 and only zeros after the first period.
// Any other pattern returns before the members are set. For example, "#,##0.00" gives 2 decimals,
// grouped, while "0.#" and "0.0.0" are rejected.
NumberFormat::NumberFormat(std::string_view pattern) {
    if (pattern.empty() || pattern.find_first_not_of("#,0.") != std::string_view::npos ||
        pattern.find('0') == std::string_view::npos)
        return;
    const size_t point = pattern.find('.');
    // Without a period the fraction is empty and decimals_ becomes 0.
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : pattern.substr(point + 1);
    if (fraction.find_first_not_of('0') != std::string_view::npos) return;
    decimals_ = static_cast<int>(fraction.size());
    grouped_ = pattern.find(',') != std::string_view::npos;
}

void NumberFormat::append(double value, const regional::Settings& s, std::string& out) const {
    if (grouped_) {
        out += regional::formatFixed(value, decimals_, s);
        return;
    }
    // Ungrouped output works on a copy of the settings with the group separator cleared, so
    // formatFixed writes no separators.
    regional::Settings plain = s;
    plain.digitGroupSeparator.clear();
    out += regional::formatFixed(value, decimals_, plain);
}

void appendGeneralNumber(double value, const regional::Settings& s, std::string& out) {
    // A value that is exactly k/100 for a whole k below 10^15 in magnitude has
    // at most 15 significant digits, so its general form is the decimal k/100.
    if (std::isfinite(value) && std::fabs(value) < 1e13) {
        // Example: 12.5 gives k = 1250, and since 1250/100 equals 12.5 it is written as "12", the
        // decimal separator, then "5".
        const double k = std::nearbyint(value * 100.0);
        if (k / 100.0 == value) {
            // A k of zero covers both 0.0 and -0.0 and writes "0".
            if (k == 0) {
                out.push_back('0');
                return;
            }
            auto units = static_cast<uint64_t>(std::fabs(k));
            if (k < 0) out.push_back('-');
            const uint64_t whole = units / 100;
            const auto frac = static_cast<unsigned>(units % 100);
            char buf[24];
            int n = 0;
            uint64_t w = whole;
            do {
                buf[n++] = static_cast<char>('0' + w % 10);
                w /= 10;
            } while (w != 0);
            while (n > 0) out.push_back(buf[--n]);
            // At most two fractional digits are written, with a trailing zero dropped: a frac of
            // 50 writes "5" and a frac of 7 writes "07".
            if (frac != 0) {
                out += s.decimalSeparator;
                out.push_back(static_cast<char>('0' + frac / 10));
                if (frac % 10 != 0) out.push_back(static_cast<char>('0' + frac % 10));
            }
            return;
        }
    }
    // Values with more than two decimals, large magnitudes and non-finite values go to the
    // regional general formatter.
    out += regional::formatGeneralNumber(value, s);
}

}  // namespace grid
