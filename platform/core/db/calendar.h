// Dates as the column store keeps them: days since 1970-01-01 in the
// proleptic Gregorian calendar, to and from year, month and day. The grid's
// and the export's date texts use the same arithmetic as the server's texts.
#pragma once

#include <cstdint>

namespace db {

int64_t daysFromCivil(int64_t year, unsigned month, unsigned day);
void civilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day);

}  // namespace db
