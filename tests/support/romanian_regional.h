// The regional settings of a Romanian workstation, as the tests put them in
// place of the machine's own. Header only; its users link wpv_regional.
#pragma once

#include "regional/regional.h"

#include <optional>
#include <utility>

namespace testsupport {

// Whether thousands are grouped: a Romanian workstation puts full stops
// between them; tests of the number forms alone use none.
enum class Grouping { FullStops, None };

// A decimal comma, day.month.four-digit year with full stops, 24-hour time.
inline regional::Settings romanianSettings(Grouping grouping = Grouping::FullStops) {
    regional::Settings s;
    s.decimalSeparator = ",";
    if (grouping == Grouping::FullStops) s.digitGroupSeparator = ".";
    s.shortDateFormat = "%d.%m.%Y";
    s.longTimeFormat = "%H:%M:%S";
    return s;
}

// Settings in force (regional::current()) for the object's lifetime; the
// machine's own again afterwards.
class RegionalOverride {
public:
    explicit RegionalOverride(regional::Settings settings = romanianSettings()) {
        regional::setOverride(std::move(settings));
    }
    ~RegionalOverride() { regional::setOverride(std::nullopt); }
    RegionalOverride(const RegionalOverride&) = delete;
    RegionalOverride& operator=(const RegionalOverride&) = delete;
};

}  // namespace testsupport
