// The record of every take-over. o_sameday_log_ins writes one row of
// log_sameday_preluari with the report's rows, in the same transaction, and
// returns its counts as its one result row. The user, the file's name and the
// file's SHA-256 reach it as session settings, set on the company connection
// right before the call (the upload text stays as it is). The counts become
// the collections window's status line; the records are the history
// "Istoric preluari". Plain C++ (QtCore for the SHA-256 only).
#pragma once

#include "db/db.h"
#include "regional/regional.h"

#include <optional>
#include <string>
#include <vector>

namespace collections {

// The session settings the logging function reads, in one statement: who,
// which file, and how the upload writes dates (DateForm). The last one is for
// the call itself: planned for its parameter's value, the
// call would first copy the whole report text into its plan (a tenth of its
// time for 100,000 rows); kRestorePlansStatement puts the session's own
// setting back after the call, whatever its end.
inline constexpr const char* kRecordSettingsStatement =
    "SELECT set_config('wparvolen.utilizator', :putilizator, false),\n"
    "       set_config('wparvolen.fisier', :pfisier, false),\n"
    "       set_config('wparvolen.sha256', :psha256, false),\n"
    "       set_config('wparvolen.data_scurta', :pdatascurta, false),\n"
    "       set_config('wparvolen.ora_lunga', :poralunga, false),\n"
    "       set_config('wparvolen.an_maxim', :panmaxim, false),\n"
    "       set_config('wparvolen.luni', :pluni, false),\n"
    "       set_config('plan_cache_mode', 'force_generic_plan', false)";
inline constexpr const char* kRestorePlansStatement = "RESET plan_cache_mode";

// How the upload writes dates, for the logging function to read them by: the
// short date and the long time as pictures ("M/d/yyyy", "h:mm:ss tt"), the
// last year a two-digit year stands for ("2049") and, when the short date
// names months, their full then abbreviated names as an array text
// ({"January",...,"Dec"}; "" otherwise).
struct DateForm {
    std::string shortDate;
    std::string longTime;
    std::string yearMax;
    std::string monthNames;
};
DateForm dateForm(const regional::Settings& settings);

// The result row of o_sameday_log_ins. Numbers and the time stay in the
// server's text (suma_ramburs "123456.78", preluat_anterior_la
// "2026-12-12 09:15:02.123456"), so nothing is rounded on the way.
struct TakeoverRecord {
    long long randuri = 0;           // collections in the report (repeated AWBs merged, empty rows left out)
    long long noi = 0;               // rows new to the log
    long long actualizate = 0;       // logged rows whose values changed
    long long neschimbate = 0;       // rows left as they were
    long long pastratePostate = 0;   // posted rows with other values: kept, with a note
    long long cuNota = 0;            // rows of the report with a note
    std::string sumaRamburs;         // sum of the report's amounts
    std::optional<std::string> preluatAnteriorLa;   // the latest earlier take-over of the same file
    std::string preluatAnteriorDe;                  // its user ("" when not recorded)
    // The kinds of the notes, "kind: collections" one a line, the most
    // frequent first ("" when none, or from a database that does not say).
    std::string tipuriNota;
};

// The result row the logging function left; nullopt when it left none, or one
// without these columns (a database that keeps no record).
std::optional<TakeoverRecord> readTakeoverRecord(const db::StoredFunction& logIns);

// The status line of a take-over:
// "Preluare: 1.234 randuri - 1.000 noi, 200 actualizate, 30 neschimbate,
//  4 pastrate (deja importate), 12 cu nota; total 123.456,78" and, when the
// same file was taken over before, a full stop (text/full_stop.h) and
// " Acelasi fisier a fost preluat si pe 12.12.2026 09:15:02 de ana." Numbers, the date and the time in the regional
// forms; a count of 1 in the singular.
std::string takeoverStatusText(const TakeoverRecord& record, const regional::Settings& settings);
// Its parts: the counts ("1.234 randuri - 1.000 noi, ...; total 123.456,78")
// and the earlier take-over of the same file ("Acelasi fisier a fost preluat
// si pe 12.12.2026 09:15:02 de ana."; "" when there was none).
std::string takeoverCountsText(const TakeoverRecord& record, const regional::Settings& settings);
std::string earlierTakeoverText(const TakeoverRecord& record, const regional::Settings& settings);

// A server timestamp ("2026-12-12 09:15:02[.ffffff]") as the regional short
// date, a space and the long time; other text comes back as it is.
std::string regionalTimestamp(const std::string& serverText, const regional::Settings& settings);

// The SHA-256 of the file's bytes, 64 lowercase hex digits. path is UTF-8.
// Throws wpv::Error when the file cannot be read.
std::string fileSha256(const std::string& path);

// The history "Istoric preluari": every record, the last written first (by
// its id, which the take-back names); the times, recorded in UTC, in the
// session's time zone; when and by whom a take-over was taken back (NULL
// while it stands).
const std::string& historyStatement();
std::vector<db::FieldDef> historyColumns();

}  // namespace collections
