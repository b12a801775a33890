/*
 * Supplies the directory host and port and the database login from site_config.h; the password is
 * passed through unscramble, which turns each pair of hex digits into one byte.
 */
#include "site/site.h"

#include <cstdint>

#include "site_config.h"
#include "text/ascii.h"

namespace site {

std::string directoryHost() { return WPV_SITE_DIRECTORY_HOST; }
int directoryPort() { return WPV_SITE_DIRECTORY_PORT; }
std::string databaseUser() { return "vek"; }
std::string databasePassword() { return unscramble(WPV_SITE_DB_PASSWORD_SCRAMBLED); }

std::string unscramble(std::string_view hex) {
    // An odd length, like any non-hex digit below, yields an empty string, never a partial result.
    if (hex.size() % 2 != 0) return {};
    std::string out;
    out.reserve(hex.size() / 2);
    uint32_t state = 0x9E3779B9u;
    for (size_t i = 0; i < hex.size() / 2; ++i) {
        int hi = text::hexDigitValue(hex[2 * i]);
        int lo = text::hexDigitValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return {};
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        auto b = static_cast<uint32_t>((hi << 4) | lo);
        // Before each byte the state is stirred by three shift-and-XOR steps; the byte is then
        // XORed with the state's low byte and the low byte of its index times 31.
        b ^= (state & 0xFFu) ^ ((static_cast<uint32_t>(i) * 31u) & 0xFFu);
        out.push_back(static_cast<char>(b));
    }
    return out;
}

}  // namespace site
