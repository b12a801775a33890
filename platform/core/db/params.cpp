// Errors, named parameters and their translation to libpq's positional form.
#include "db/db.h"

#include "db/internal/db_internal.h"

#include <algorithm>
#include <charconv>

namespace db {

namespace {
wpv::ErrorContext serverContext(std::string sqlstate, std::string detail, std::string hint) {
    wpv::ErrorContext c;
    c.sqlstate = std::move(sqlstate);
    c.detail = std::move(detail);
    c.hint = std::move(hint);
    return c;
}
}  // namespace

Error::Error(const std::string& message, std::string sqlstate)
    : wpv::Error(message, serverContext(std::move(sqlstate), {}, {})) {}

Error::Error(const std::string& message, std::string sqlstate, std::string detail, std::string hint)
    : wpv::Error(message, serverContext(std::move(sqlstate), std::move(detail), std::move(hint))) {}

namespace {

bool isNameStart(char c) { return text::isAsciiLetter(c) || c == '_'; }

bool isNameChar(char c) { return isNameStart(c) || text::isAsciiDigit(c); }

// Characters that may continue an SQL identifier or keyword (the server also
// takes "$" and every byte of a multi-byte character).
bool isIdentChar(char c) {
    return isNameChar(c) || c == '$' || static_cast<unsigned char>(c) >= 0x80;
}

// Length of the dollar-quote opener at sql[i] ("$$", "$body$"), 0 when there
// is none there. A tag is an identifier without "$"; "$1" is not an opener.
size_t dollarTagLength(std::string_view sql, size_t i) {
    size_t j = i + 1;
    if (j < sql.size() && sql[j] == '$') return 2;
    if (j >= sql.size() || !(isNameStart(sql[j]) || static_cast<unsigned char>(sql[j]) >= 0x80))
        return 0;
    while (j < sql.size() && (isNameChar(sql[j]) || static_cast<unsigned char>(sql[j]) >= 0x80)) ++j;
    if (j < sql.size() && sql[j] == '$') return j - i + 1;
    return 0;
}

// End of a quoted run that opens at sql[i] with `quote` (' or "): a doubled
// quote stands for itself; with backslash escapes (E'' strings) a backslash
// takes the next character. An unterminated run ends with the text.
size_t quotedEnd(std::string_view sql, size_t i, char quote, bool backslashEscapes) {
    size_t j = i + 1;
    while (j < sql.size()) {
        if (backslashEscapes && sql[j] == '\\') {
            j += 2;
        } else if (sql[j] != quote) {
            ++j;
        } else if (j + 1 < sql.size() && sql[j + 1] == quote) {
            j += 2;
        } else {
            return j + 1;
        }
    }
    return sql.size();
}

// End of a /* */ comment opening at sql[i]; such comments nest.
size_t blockCommentEnd(std::string_view sql, size_t i) {
    int depth = 1;
    size_t j = i + 2;
    while (j < sql.size() && depth > 0) {
        if (sql.compare(j, 2, "/*") == 0) {
            ++depth;
            j += 2;
        } else if (sql.compare(j, 2, "*/") == 0) {
            --depth;
            j += 2;
        } else {
            ++j;
        }
    }
    return j;
}

// Where the text that opens at sql[i] and must be copied as it is (a string
// literal, a quoted identifier, a comment, a dollar-quoted body, a "::" cast)
// ends; 0 when none opens there.
size_t verbatimEnd(std::string_view sql, size_t i) {
    const size_t n = sql.size();
    const char c = sql[i];
    const char next = i + 1 < n ? sql[i + 1] : '\0';
    if (c == '\'') {
        const bool escapes = i > 0 && (sql[i - 1] == 'E' || sql[i - 1] == 'e') &&
                             (i < 2 || !isIdentChar(sql[i - 2]));
        return std::min(quotedEnd(sql, i, '\'', escapes), n);
    }
    if (c == '"') return std::min(quotedEnd(sql, i, '"', false), n);
    if (c == '-' && next == '-') {
        const size_t eol = sql.find('\n', i);
        return eol == std::string_view::npos ? n : eol;
    }
    if (c == '/' && next == '*') return blockCommentEnd(sql, i);
    if (c == ':' && next == ':') return i + 2;
    if (c == '$' && (i == 0 || !isIdentChar(sql[i - 1]))) {
        const size_t tagLen = dollarTagLength(sql, i);
        if (tagLen == 0) return 0;
        const size_t close = sql.find(sql.substr(i, tagLen), i + tagLen);
        return close == std::string_view::npos ? n : close + tagLen;
    }
    return 0;
}

// Numbers the parameter names in order of first use, without regard to ASCII
// case.
class ParameterNumbers {
public:
    explicit ParameterNumbers(std::vector<std::string>& names) : names_(names) {}

    size_t numberOf(std::string_view name) {
        std::string lower = text::asciiLower(name);
        const auto it = std::find(lowered_.begin(), lowered_.end(), lower);
        if (it != lowered_.end()) return static_cast<size_t>(it - lowered_.begin()) + 1;
        lowered_.push_back(std::move(lower));
        names_.emplace_back(name);
        return lowered_.size();
    }

private:
    std::vector<std::string>& names_;
    std::vector<std::string> lowered_;
};

}  // namespace

TranslatedSql translateNamedParameters(std::string_view sql) {
    TranslatedSql out;
    out.sql.reserve(sql.size() + 8);
    ParameterNumbers numbers(out.names);
    const size_t n = sql.size();
    size_t i = 0;
    while (i < n) {
        if (const size_t end = verbatimEnd(sql, i); end > i) {
            out.sql.append(sql.substr(i, end - i));
            i = end;
        } else if (sql[i] == ':' && i + 1 < n && isNameStart(sql[i + 1])) {
            size_t j = i + 1;
            while (j < n && isNameChar(sql[j])) ++j;
            char digits[24];
            const auto [last, ec] = std::to_chars(digits, digits + sizeof digits,
                                                  numbers.numberOf(sql.substr(i + 1, j - i - 1)));
            (void)ec;
            out.sql.push_back('$');
            out.sql.append(digits, last);
            i = j;
        } else {
            out.sql.push_back(sql[i++]);
        }
    }
    return out;
}

// ---------------------------------------------------------------------------

void Param::setText(std::string value) {
    value_ = std::move(value);
}

void Param::setDate(std::chrono::year_month_day value) {
    kind_ = ParamKind::Date;
    value_ = detail::formatDate(detail::daysFromCivil(value));
}

void Param::setNull() {
    value_.reset();
}

Params::Params(const std::vector<std::string>& names) {
    list_.reserve(names.size());
    for (const auto& name : names) list_.emplace_back(name, ParamKind::Text);
}

Param* Params::find(std::string_view name) {
    for (auto& p : list_)
        if (text::asciiEqualsIgnoringCase(p.name(), name)) return &p;
    return nullptr;
}

Param& Params::byName(std::string_view name) {
    if (Param* p = find(name)) return *p;
    throw Error("Parameter '" + std::string(name) + "' not found");
}

const Param& Params::byName(std::string_view name) const {
    for (const auto& p : list_)
        if (text::asciiEqualsIgnoringCase(p.name(), name)) return p;
    throw Error("Parameter '" + std::string(name) + "' not found");
}

void Params::setKind(std::string_view name, ParamKind kind) {
    Param& p = byName(name);
    std::optional<std::string> value = p.value();
    p = Param(p.name(), kind);
    if (value) p.setText(std::move(*value));
}

}  // namespace db
