// The platform half of os.h on Linux and other POSIX systems.
#include "os/os.h"

#include "text/ascii.h"

#include <clocale>
#include <cstdlib>
#include <cwctype>
#include <locale.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <new>

namespace os {

std::string executablePath() {
    // The same 256-character buffer as the Windows build: at most 255 characters.
    std::array<char, 4096> buf{};
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return {};
    std::u32string path = decodeUtf8(std::string_view(buf.data(), static_cast<std::size_t>(n)));
    if (path.size() > kMaxPathChars) path.resize(kMaxPathChars);
    return encodeUtf8(path);
}

std::u32string_view pathSeparators() { return U"/"; }

char32_t preferredSeparator() { return U'/'; }

std::string roamingAppDataFolder() {
    if (const auto& folder = roamingAppDataOverride()) return *folder;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return joinPath(home, ".config");
    return {};
}

namespace {

// A Unicode locale object of its own, so that the process locale (which Qt
// and the user may set to anything) does not change what lower-casing does.
// C.UTF-8 is part of every glibc installation.
locale_t unicodeLocale() {
    static const locale_t loc = [] {
        locale_t l = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (l == static_cast<locale_t>(nullptr))
            l = ::newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
        return l;
    }();
    return loc;
}

}  // namespace

char32_t toLower(char32_t c) {
    if (c < 0x80) return text::asciiLower(c);
    if (c >= 0xD800 && c <= 0xDFFF) return c;  // stray bytes and lone surrogates stay
    const locale_t loc = unicodeLocale();
    if (loc == static_cast<locale_t>(nullptr)) return c;
    return static_cast<char32_t>(::towlower_l(static_cast<wint_t>(c), loc));
}

LargeBlock::LargeBlock(std::size_t bytes) {
    const std::size_t size = ((bytes == 0 ? 1 : bytes) + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
    // Mapped with a large page to spare, then cut to the aligned part.
    const std::size_t mapped = size + kLargePageBytes;
    void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    const auto base = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = (base + kLargePageBytes - 1) & ~std::uintptr_t{kLargePageBytes - 1};
    const std::size_t head = aligned - base;
    if (head > 0) ::munmap(p, head);
    if (mapped - head > size) ::munmap(reinterpret_cast<void*>(aligned + size), mapped - head - size);
    data_ = reinterpret_cast<char*>(aligned);
    size_ = size;
#ifdef MADV_HUGEPAGE
    ::madvise(data_, size_, MADV_HUGEPAGE);  // a wish: without it, ordinary pages
#endif
}

void LargeBlock::release() noexcept {
    if (data_ != nullptr) ::munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
}

}  // namespace os
