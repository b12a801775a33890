// The collections log as the log view reads it: the statement (the log joined
// with each collection's receipt and the receipt's latest allocation) and its
// declared columns: the 23 of the log record, then what each collection's
// state needs (collections/status): the amount rounded as its receipt rounds
// it (suma_ch_rotunjita), the AWB the receipt was made for (awb_ch, NULL for
// a receipt not made by the posting) and the sum allocated of the receipt
// (alocat_ch), from the view log_sameday_chitante. One place for the window,
// the tests and the benchmarks. Plain C++.
#pragma once

#include "db/db.h"

#include <string>
#include <string_view>
#include <vector>

namespace collections {

// The statement, line for line, with one parameter, :pDataIncep (a date):
// the collections whose AWB date lies from :pDataIncep through the server's
// date and, whatever the start date, every collection logged without a
// readable AWB date (data_awb NULL, with its note), after the dated ones.
// Those cannot be posted until a take-over gives their date; they stay in
// sight until then.
const std::string& logStatement();
// The same statement with :pDataIncep written as startExpression: "$1" for
// libpq, "date '2024-01-01'" for psql.
std::string logStatementWithStart(std::string_view startExpression);
// The log record's declared columns, in the order of the result.
std::vector<db::FieldDef> logColumns();
// The log view's grid columns, in the order shown: the field, its caption
// ("" shows the field's name), its width in pixels at 96 dpi and its display
// format ("" the regional form of the field's kind).
struct LogGridColumn {
    const char* field;
    const char* header;
    int width;
    const char* format;
};
const std::vector<LogGridColumn>& logGridColumns();
// The key fields by which a refresh finds the current row again.
inline constexpr const char* logKeyFields = "data_awb; awb;";
// What the take-over and the posting of all say while the log query has not
// been opened by a search.
inline constexpr const char* kSearchFirst = "Apasati butonul \"Cauta\"";

}  // namespace collections
