// Regional settings on Windows: the user's settings (Control Panel, Region),
// read with GetLocaleInfoEx and GetCalendarInfoEx. A Windows build compiles
// this file instead of regional_posix.cpp.
#include "regional/regional.h"
#include "regional/windows_picture.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <array>
#include <string>

namespace regional {
namespace {

std::string utf8(const wchar_t* text) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
}

std::wstring wide(std::string_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), n);
    return out;
}

// One value of the locale; "" when Windows does not give it.
std::string info(const wchar_t* locale, LCTYPE type) {
    std::array<wchar_t, 128> buf{};
    if (::GetLocaleInfoEx(locale, type, buf.data(), static_cast<int>(buf.size())) == 0) return {};
    return utf8(buf.data());
}

// The last year a two-digit year stands for, by the user's calendar (Region,
// Additional settings: "When a two-digit year is entered, interpret it as a
// year between"); the default when Windows does not say.
int twoDigitYearMax(const wchar_t* locale) {
    DWORD calendar = CAL_GREGORIAN;
    if (::GetLocaleInfoEx(locale, LOCALE_ICALENDARTYPE | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&calendar),
                          sizeof(calendar) / sizeof(wchar_t)) == 0)
        calendar = CAL_GREGORIAN;
    DWORD value = 0;
    if (::GetCalendarInfoEx(locale, calendar, nullptr, CAL_ITWODIGITYEARMAX | CAL_RETURN_NUMBER, nullptr, 0,
                            &value) == 0 ||
        value < 99 || value > 9999)
        return Settings{}.twoDigitYearMax;
    return static_cast<int>(value);
}

// The month names (LOCALE_SMONTHNAME1..12 and LOCALE_SABBREVMONTHNAME1..12
// follow each other); a name Windows does not give keeps its default.
void readMonthNames(const wchar_t* locale, Settings& s) {
    for (LCTYPE i = 0; i < 12; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (std::string v = info(locale, LOCALE_SMONTHNAME1 + i); !v.empty()) s.monthNames[at] = v;
        if (std::string v = info(locale, LOCALE_SABBREVMONTHNAME1 + i); !v.empty()) s.abbreviatedMonthNames[at] = v;
    }
}

Settings read(const wchar_t* locale) {
    Settings s;
    if (std::string v = info(locale, LOCALE_SDECIMAL); !v.empty()) s.decimalSeparator = v;
    s.digitGroupSeparator = info(locale, LOCALE_STHOUSAND);
    if (std::string v = info(locale, LOCALE_SSHORTDATE); !v.empty())
        s.shortDateFormat = formatFromWindowsPicture(v);
    if (std::string v = info(locale, LOCALE_STIMEFORMAT); !v.empty())
        s.longTimeFormat = formatFromWindowsPicture(v);
    if (std::string v = info(locale, LOCALE_S1159); !v.empty()) s.amText = v;
    if (std::string v = info(locale, LOCALE_S2359); !v.empty()) s.pmText = v;
    readMonthNames(locale, s);
    s.twoDigitYearMax = twoDigitYearMax(locale);
    return s;
}

}  // namespace

// A POSIX name ("ro_RO.UTF-8") or a Windows one ("ro-RO"); "C" and "POSIX"
// are the portable defaults.
std::optional<Settings> fromLocale(const char* localeName) {
    if (localeName == nullptr) return Settings{};
    std::string name(localeName);
    if (name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0) return Settings{};
    name = name.substr(0, name.find_first_of(".@"));
    for (char& c : name)
        if (c == '_') c = '-';
    const std::wstring w = wide(name);
    if (w.empty() || ::IsValidLocaleName(w.c_str()) == 0) return std::nullopt;
    return read(w.c_str());
}

Settings platformSettings() { return read(LOCALE_NAME_USER_DEFAULT); }

}  // namespace regional
