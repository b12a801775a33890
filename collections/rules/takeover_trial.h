// A take-over tried before it is made: the whole take-over of a chosen file
// (load, header check, upload text, the session settings and the logging
// call) runs in a transaction that is rolled back, the setting
// wparvolen.incercare on, so that o_sameday_log_ins writes no record and
// leaves the collections it would note in wparvolen.incercare_note. Nothing
// stays in the database: not the log rows, not the record, not a number of
// the record's identity. What it would do is read before the rollback:
// the function's result row and the noted collections. Plain C++.
#pragma once

#include "collections/rules/takeover_record.h"
#include "db/db.h"
#include "regional/regional.h"

#include <cstddef>
#include <string>
#include <vector>

namespace collections {

// The statements of a try, in their order on the held connection: the
// transaction begins, the try's setting (local to the transaction), then the
// take-over's own settings and call, the noted collections read, and the
// rollback, which is run on every path.
inline constexpr const char* kTrialBeginStatement = "BEGIN";
inline constexpr const char* kTrialSettingStatement = "SELECT set_config('wparvolen.incercare', 'on', true)";
inline constexpr const char* kTrialRollbackStatement = "ROLLBACK";

// The most noted collections a try reads (the first ones of the report);
// their number is in the record.
inline constexpr std::size_t kTrialNotedRowsShown = 1000;
const std::string& trialNotedRowsStatement();

// One collection the take-over would note, as the window shows it.
struct NotedRow {
    long long sheetRow = 0;   // the row of the workbook (the header is row 1)
    std::string awb;          // "" when it has none the log keeps
    std::string dataAwb;      // the regional short date; "" when unread
    std::string suma;         // the regional form with two decimals; "" when none
    std::string nota;
};

// What a try found.
struct TakeoverTrial {
    std::string fileName;
    TakeoverRecord record;
    std::vector<NotedRow> noted;   // the first kTrialNotedRowsShown
};

// What a database whose logging function knows no try says when tried
// (it would have taken the file over; the rollback undid it).
inline constexpr const char* kTrialUnsupported =
    "Baza de date nu poate incerca o preluare: functia o_sameday_log_ins este dintr-o versiune mai veche si "
    "trebuie actualizata.";

// Whether the logging function did the try (the statement's result,
// trialNotedRowsStatement, says so) and the noted collections it found, their
// values in the regional forms.
bool trialUnderstood(const db::StoredFunction& noted);
std::vector<NotedRow> readNotedRows(const db::StoredFunction& noted, const regional::Settings& settings);

// What the try tells above its list: that nothing was recorded, the counts
// the take-over would have, whether the same file was taken over before, and
// how many noted collections follow. Lines joined by line feeds.
std::string trialSummaryText(const TakeoverTrial& trial, const regional::Settings& settings);

}  // namespace collections
