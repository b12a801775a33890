/*
 * Turns what a rolled-back try of a take-over left behind into what the try window shows.
 * trialNotedRowsStatement unpacks the JSON list of noted collections that the logging function
 * puts in a transaction-local setting, so it has to run on the try's connection before the
 * rollback. Its first column feeds trialUnderstood, and the other columns feed readNotedRows,
 * which converts each row into the regional display forms. Those rows, together with the
 * function's record, make up the TakeoverTrial that trialSummaryText describes in its opening
 * lines.
 */
#include "collections/rules/takeover_trial.h"

#include <charconv>
#include <chrono>
#include <optional>

namespace collections {

namespace {

// "2024-03-15" (the connection's ISO dates).
std::optional<std::chrono::year_month_day> isoDate(const std::string& text) {
    int part[3] = {};
    constexpr std::size_t at[3] = {0, 5, 8};
    constexpr std::size_t len[3] = {4, 2, 2};
    // Only the exact ten-character form is accepted, with dashes at positions 4 and 7. Each of the
    // three fields must be digits across its whole width, so "2024-3-15" or "2024-03-1x" give
    // nullopt.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    for (std::size_t i = 0; i < 3; ++i) {
        const char* b = text.data() + at[i];
        const auto r = std::from_chars(b, b + len[i], part[i]);
        if (r.ec != std::errc{} || r.ptr != b + len[i]) return std::nullopt;
    }
    const std::chrono::year_month_day d{std::chrono::year{part[0]}, std::chrono::month{static_cast<unsigned>(part[1])},
                                        std::chrono::day{static_cast<unsigned>(part[2])}};
    // ok() refuses dates that parse but do not exist, such as "2024-02-30". The caller then shows
    // the text as it came.
    if (!d.ok()) return std::nullopt;
    return d;
}

std::string number(long long n, const regional::Settings& s) {
    // With zero decimals, the count is only grouped in the regional form.
    return regional::formatDecimal(std::to_string(n), 0, s);
}

}  // namespace

const std::string& trialNotedRowsStatement() {
    // nullif turns an unset or empty setting into NULL, which makes tried false. LEFT JOIN LATERAL
    // ... ON true keeps one row even when the JSON array is empty: tried is true and the record
    // columns are NULL, which is the row readNotedRows skips.
    static const std::string sql =
        "SELECT s.note IS NOT NULL AS tried, n.obiect, n.awb, n.data_awb, n.suma_ramburs, n.nota\n"
        "  FROM (SELECT nullif(current_setting('wparvolen.incercare_note', true), '')::json AS note) AS s\n"
        "  LEFT JOIN LATERAL json_to_recordset(s.note)\n"
        "       AS n(obiect bigint, awb text, data_awb date, suma_ramburs numeric, nota text) ON true\n"
        " ORDER BY n.obiect\n"
        " LIMIT " + std::to_string(kTrialNotedRowsShown);
    return sql;
}

// Only the first row's first column is read. "t" is the text form of a true boolean.
bool trialUnderstood(const db::StoredFunction& f) { return f.resultRows() > 0 && f.resultValue(0, 0) == "t"; }

std::vector<NotedRow> readNotedRows(const db::StoredFunction& f, const regional::Settings& s) {
    std::vector<NotedRow> rows;
    rows.reserve(f.resultRows());
    for (std::size_t i = 0; i < f.resultRows(); ++i) {
        if (f.resultIsNull(i, 1)) continue;   // the one row of a try without notes
        NotedRow r;
        // The objects of the upload are the workbook's rows under its header.
        const std::string obiect = f.resultValue(i, 1);
        long long n = 0;
        std::from_chars(obiect.data(), obiect.data() + obiect.size(), n);
        // The object number is treated as counted under the header, which is row 1, so object 1
        // becomes sheet row 2.
        r.sheetRow = n + 1;
        r.awb = f.resultValue(i, 2);
        const std::string date = f.resultValue(i, 3);
        const std::optional<std::chrono::year_month_day> d = isoDate(date);
        r.dataAwb = d ? regional::formatDate(*d, s) : date;
        // A NULL amount leaves suma empty rather than showing 0,00.
        if (!f.resultIsNull(i, 4)) r.suma = regional::formatDecimal(f.resultValue(i, 4), 2, s);
        r.nota = f.resultValue(i, 5);
        rows.push_back(std::move(r));
    }
    return rows;
}

std::string trialSummaryText(const TakeoverTrial& t, const regional::Settings& s) {
    std::string out = "Incercare: fisierul \"" + t.fileName + "\" nu a fost preluat; nimic nu s-a inregistrat.\n";
    out += "Preluarea lui ar da: " + takeoverCountsText(t.record, s) + ".\n";
    const std::string earlier = earlierTakeoverText(t.record, s);
    out += earlier.empty() ? std::string("Fisierul nu a mai fost preluat.") : earlier;
    out += '\n';
    const long long noted = t.record.cuNota;
    // There are three endings. With no noted rows, the summary says so. When fewer rows were read
    // than the record counts, because the list stops at kTrialNotedRowsShown, it gives both
    // numbers, e.g. 1000 of 2500, grouped regionally. Otherwise it gives the count followed by a
    // colon that leads into the list.
    if (noted == 0)
        out += "Niciun rand nu ar avea nota.";
    else if (static_cast<long long>(t.noted.size()) < noted)
        out += "Randurile care ar avea nota: primele " + number(static_cast<long long>(t.noted.size()), s) +
               " din " + number(noted, s) + ".";
    else
        out += "Randurile care ar avea nota (" + number(noted, s) + "):";
    return out;
}

}  // namespace collections
