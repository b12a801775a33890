// The first place a byte string occurs in a buffer. memmem is a GNU/BSD
// extension the Windows C library lacks; there the standard search is used.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace text {

// Pointer to the first occurrence of needle (not empty) in [p, p + n); nullptr when none.
inline const char* findBytes(const char* p, std::size_t n, std::string_view needle) {
#if defined(_WIN32)
    const std::string_view hay(p, n);
    const auto pos = hay.find(needle);
    return pos == std::string_view::npos ? nullptr : p + pos;
#else
    return static_cast<const char*>(::memmem(p, n, needle.data(), needle.size()));
#endif
}

}  // namespace text
