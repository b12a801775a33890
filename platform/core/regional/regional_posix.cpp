// Regional settings on POSIX systems: read from the process locale.
#include "regional/regional.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <locale.h>

namespace regional {
namespace {

// Null, "C", "POSIX" and any name starting "C." (such as "C.UTF-8") count as the C locale, which
// keeps the Settings defaults.
bool isPlainC(const char* name) {
    return name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 ||
           std::strncmp(name, "C.", 2) == 0;
}

// The month names of %B and %b (MON_1..MON_12 and ABMON_1..ABMON_12 follow
// each other); a name the locale leaves empty keeps its default.
void readMonthNames(locale_t time, Settings& s) {
    for (int i = 0; i < 12; ++i) {
        const char* full = nl_langinfo_l(static_cast<nl_item>(MON_1 + i), time);
        const char* abbreviated = nl_langinfo_l(static_cast<nl_item>(ABMON_1 + i), time);
        const auto at = static_cast<std::size_t>(i);
        if (full != nullptr && *full != '\0') s.monthNames[at] = full;
        if (abbreviated != nullptr && *abbreviated != '\0') s.abbreviatedMonthNames[at] = abbreviated;
    }
}

// Each category is read only when it is not the C locale, so the two mix: LC_NUMERIC de_DE with
// LC_TIME C gives ',' separators and the default "%Y-%m-%d" date.
Settings read(locale_t numeric, locale_t time, bool numericIsC, bool timeIsC) {
    Settings s;
    if (!numericIsC) {
        const char* radix = nl_langinfo_l(RADIXCHAR, numeric);
        if (radix != nullptr && *radix != '\0') s.decimalSeparator = radix;
        const char* group = nl_langinfo_l(THOUSEP, numeric);
        // An empty THOUSEP is taken as it is and means no grouping, while an empty RADIXCHAR keeps
        // ".".
        if (group != nullptr) s.digitGroupSeparator = group;
    }
    if (!timeIsC) {
        const char* d = nl_langinfo_l(D_FMT, time);
        const char* t = nl_langinfo_l(T_FMT, time);
        const char* am = nl_langinfo_l(AM_STR, time);
        const char* pm = nl_langinfo_l(PM_STR, time);
        // The locale's D_FMT goes to formatPattern unchanged, so any directive outside its switch
        // is copied into the output.
        if (d != nullptr && *d != '\0') s.shortDateFormat = d;
        if (t != nullptr && *t != '\0') s.longTimeFormat = t;
        if (am != nullptr && *am != '\0') s.amText = am;
        if (pm != nullptr && *pm != '\0') s.pmText = pm;
        readMonthNames(time, s);
    }
    return s;
}

}  // namespace

std::optional<Settings> fromLocale(const char* localeName) {
    // The C names return the defaults without asking the system, so they never give nullopt.
    if (isPlainC(localeName)) return Settings{};
    // One locale object serves both categories and is passed to read twice.
    locale_t loc = newlocale(LC_NUMERIC_MASK | LC_TIME_MASK, localeName, static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) return std::nullopt;
    Settings s = read(loc, loc, false, false);
    // read has copied every string into Settings, so the locale can be freed here.
    freelocale(loc);
    return s;
}

Settings platformSettings() {
    // A null argument only queries the category's name and does not change the locale.
    const char* numericName = std::setlocale(LC_NUMERIC, nullptr);
    const char* timeName = std::setlocale(LC_TIME, nullptr);
    // The names are copied at once, since a later setlocale call may overwrite the string it
    // returned.
    std::string numeric = numericName ? numericName : "C";
    std::string time = timeName ? timeName : "C";
    locale_t n = isPlainC(numeric.c_str())
                     ? static_cast<locale_t>(nullptr)
                     : newlocale(LC_NUMERIC_MASK, numeric.c_str(), static_cast<locale_t>(nullptr));
    locale_t t = isPlainC(time.c_str())
                     ? static_cast<locale_t>(nullptr)
                     : newlocale(LC_TIME_MASK, time.c_str(), static_cast<locale_t>(nullptr));
    // When newlocale fails it also gives null, which read treats as the C locale, so a name the
    // system lacks falls back to the defaults.
    Settings s = read(n, t, n == static_cast<locale_t>(nullptr), t == static_cast<locale_t>(nullptr));
    if (n != static_cast<locale_t>(nullptr)) freelocale(n);
    if (t != static_cast<locale_t>(nullptr)) freelocale(t);
    return s;
}

}  // namespace regional
