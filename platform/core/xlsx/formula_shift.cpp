#include "xlsx/internal/formula_shift.h"

#include "text/ascii.h"

namespace xlsx {
namespace {

constexpr int64_t kRows = 1048576;
constexpr int64_t kColumns = 16384;

using text::isAsciiDigit;
using text::isAsciiLetter;

bool isWordChar(char c) {
    return isAsciiLetter(c) || isAsciiDigit(c) || c == '_' || c == '.' || c == '$' || c == '\\' || c == '?' ||
           static_cast<unsigned char>(c) >= 0x80;
}

struct Part {
    bool absolute = false;
    int64_t value = 0;  // 0-based
};

// [$]letters{1,3} at s[i..]: a column; advances i.
bool readColumn(std::string_view s, size_t& i, Part& out) {
    size_t k = i;
    out.absolute = k < s.size() && s[k] == '$';
    if (out.absolute) ++k;
    int64_t col = 0;
    size_t n = 0;
    while (k < s.size() && isAsciiLetter(s[k]) && n < 4) {
        col = col * 26 + (text::asciiLower(s[k]) - 'a' + 1);
        ++k;
        ++n;
    }
    if (n == 0 || n > 3 || col > kColumns) return false;
    out.value = col - 1;
    i = k;
    return true;
}

// [$]digits{1,7} at s[i..]: a row; advances i.
bool readRow(std::string_view s, size_t& i, Part& out) {
    size_t k = i;
    out.absolute = k < s.size() && s[k] == '$';
    if (out.absolute) ++k;
    int64_t row = 0;
    size_t n = 0;
    while (k < s.size() && isAsciiDigit(s[k]) && n < 8) {
        row = row * 10 + (s[k] - '0');
        ++k;
        ++n;
    }
    if (n == 0 || n > 7 || row < 1 || row > kRows) return false;
    out.value = row - 1;
    i = k;
    return true;
}

bool shiftPart(Part& p, int64_t by, int64_t limit) {
    if (p.absolute) return true;
    p.value += by;
    return p.value >= 0 && p.value < limit;
}

void appendColumn(std::string& out, const Part& p) {
    if (p.absolute) out.push_back('$');
    std::string letters;
    for (int64_t c = p.value + 1; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    out += letters;
}

void appendRow(std::string& out, const Part& p) {
    if (p.absolute) out.push_back('$');
    out += std::to_string(p.value + 1);
}

// The end of the quoted text or sheet name starting at i (a doubled quote
// stays inside): just past its closing quote, or the end of s.
size_t quotedEnd(std::string_view s, size_t i) {
    const char quote = s[i];
    size_t k = i + 1;
    while (k < s.size()) {
        if (s[k] != quote) {
            ++k;
            continue;
        }
        if (k + 1 < s.size() && s[k + 1] == quote) {
            k += 2;
            continue;
        }
        return k + 1;
    }
    return k;
}

// The end of the bracketed part starting at i (structured references nest).
size_t bracketEnd(std::string_view s, size_t i) {
    size_t depth = 0, k = i;
    for (; k < s.size(); ++k) {
        if (s[k] == '[') ++depth;
        else if (s[k] == ']' && --depth == 0) return k + 1;
    }
    return k;
}

// A cell reference filling the word [i, wordEnd): written moved, or #REF!
// when it leaves the grid. False when the word is no cell reference.
bool shiftCell(std::string_view s, size_t i, size_t wordEnd, int64_t rows, int64_t columns,
               std::string& out) {
    size_t k = i;
    Part col, row;
    if (!readColumn(s, k, col) || !readRow(s, k, row) || k != wordEnd) return false;
    if (shiftPart(col, columns, kColumns) && shiftPart(row, rows, kRows)) {
        appendColumn(out, col);
        appendRow(out, row);
    } else {
        out += "#REF!";
    }
    return true;
}

// Whole columns A:C or whole rows 1:3, the first word at [i, wordEnd) and a
// colon after it: written moved; the end of the range, or npos when it is
// no such range.
size_t shiftWholeRange(std::string_view s, size_t i, size_t wordEnd, int64_t rows,
                       int64_t columns, std::string& out) {
    size_t secondEnd = wordEnd + 1;
    while (secondEnd < s.size() && isWordChar(s[secondEnd])) ++secondEnd;
    const auto range = [&](auto read, auto append, int64_t by, int64_t limit) {
        size_t k = i, second = wordEnd + 1;
        Part a, b;
        if (!read(s, k, a) || k != wordEnd || !read(s, second, b) || second != secondEnd) return false;
        if (shiftPart(a, by, limit) && shiftPart(b, by, limit)) {
            append(out, a);
            out.push_back(':');
            append(out, b);
        } else {
            out += "#REF!";
        }
        return true;
    };
    if (range(readColumn, appendColumn, columns, kColumns) || range(readRow, appendRow, rows, kRows))
        return secondEnd;
    return std::string_view::npos;
}

}  // namespace

std::string shiftFormula(std::string_view s, int64_t rows, int64_t columns) {
    std::string out;
    out.reserve(s.size() + 8);
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '"' || c == '\'' || c == '[') {
            const size_t end = c == '[' ? bracketEnd(s, i) : quotedEnd(s, i);
            out.append(s.substr(i, end - i));
            i = end;
            continue;
        }
        if (!isWordChar(c)) {
            out.push_back(c);
            ++i;
            continue;
        }
        size_t wordEnd = i;
        while (wordEnd < s.size() && isWordChar(s[wordEnd])) ++wordEnd;
        const char next = wordEnd < s.size() ? s[wordEnd] : '\0';
        const bool name = next == '(' || next == '!';  // a function or a sheet
        if (!name && shiftCell(s, i, wordEnd, rows, columns, out)) {
            i = wordEnd;
            continue;
        }
        if (!name && next == ':') {
            const size_t end = shiftWholeRange(s, i, wordEnd, rows, columns, out);
            if (end != std::string_view::npos) {
                i = end;
                continue;
            }
        }
        out.append(s.substr(i, wordEnd - i));
        i = wordEnd;
    }
    return out;
}

}  // namespace xlsx
