// Prints, one "name=value" line each in UTF-8, what the platform halves
// report in this process: the user's regional settings, a date and a time
// formatted with them and the date form the take-over sends, the executable's path and title, the roaming folder.
#include <chrono>
#include <cstdio>
#include <string>

#include "collections/rules/takeover_record.h"
#include "os/os.h"
#include "regional/regional.h"

namespace {

void line(const char* name, const std::string& value) { std::printf("%s=%s\n", name, value.c_str()); }

}  // namespace

int main() {
    using namespace std::chrono;
    const regional::Settings s = regional::current();
    line("decimal", s.decimalSeparator);
    line("date", regional::formatDate(year_month_day{year{2024}, March, day{5}}, s));
    line("time", regional::formatTime(14, 5, 9, s));
    line("number", regional::formatGeneralNumber(-1234.5, s));
    // How the take-over describes its dates to the company database.
    const collections::DateForm form = collections::dateForm(s);
    line("shortdate", form.shortDate);
    line("longtime", form.longTime);
    line("yearmax", form.yearMax);
    line("months", form.monthNames);
    line("path", os::executablePath());
    line("title", os::applicationTitle());
    line("roaming", os::roamingAppDataFolder());
    return 0;
}
