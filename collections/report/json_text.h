// JSON strings as the collections upload writes them (RFC 8259): UTF-8 in,
// UTF-8 out, no validation. The quotation mark, the backslash and the
// characters below U+0020 are escaped (\b \t \n \f \r, the others as \u00XX
// with upper-case digits); every other byte is copied as it is.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace report {

namespace detail {
// For each byte: 0 when copied as it is, else the letter after the backslash.
constexpr std::array<char, 256> jsonEscapes = [] {
    std::array<char, 256> table{};
    for (int c = 0; c < 0x20; ++c) table[static_cast<size_t>(c)] = 'u';
    table['\b'] = 'b';
    table['\t'] = 't';
    table['\n'] = 'n';
    table['\f'] = 'f';
    table['\r'] = 'r';
    table['"'] = '"';
    table['\\'] = '\\';
    return table;
}();
constexpr char escapeOf(char c) { return jsonEscapes[static_cast<unsigned char>(c)]; }
}  // namespace detail

// Appends text as a JSON string, quotation marks included.
inline void appendJsonString(std::string& out, std::string_view text) {
    constexpr std::string_view hex = "0123456789ABCDEF";
    out += '"';
    size_t plain = 0;  // start of the run not yet copied
    for (size_t i = 0; i < text.size(); ++i) {
        const char escape = detail::escapeOf(text[i]);
        if (escape == 0) continue;
        out.append(text.data() + plain, i - plain);
        out += '\\';
        out += escape;
        if (escape == 'u') {
            const auto c = static_cast<unsigned char>(text[i]);
            out += "00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
        plain = i + 1;
    }
    out.append(text.data() + plain, text.size() - plain);
    out += '"';
}

// The bytes appendJsonString appends for text.
constexpr uint64_t jsonStringBytes(std::string_view text) {
    uint64_t bytes = text.size() + 2;
    for (char c : text) {
        const char escape = detail::escapeOf(c);
        if (escape != 0) bytes += escape == 'u' ? 5 : 1;
    }
    return bytes;
}

}  // namespace report
