/*
 * Turns the single result row of the logging function into a TakeoverRecord and makes the
 * status-line texts from it. It derives the DateForm session values from the regional settings,
 * hashes the chosen file with Qt, and gives the history query with its column definitions. The
 * counts table kCounts drives both reading and writing, so a count's column, field and words are
 * kept together in one place.
 */
#include "collections/rules/takeover_record.h"

#include "error/error.h"
#include "regional/windows_picture.h"
#include "text/full_stop.h"

#include <QCryptographicHash>
#include <QFile>
#include <QString>

#include <array>
#include <charconv>
#include <chrono>

namespace collections {

namespace {

// The record's counts, in the order of the status line.
struct CountColumn {
    const char* name;
    long long TakeoverRecord::*field;
    const char* one;    // the words after a count of 1
    const char* many;   // after any other count
};
// The order of entries is the status line's order. Entry 0 is the total, written before " - "; the
// rest follow it, separated by commas.
constexpr std::array<CountColumn, 6> kCounts{{
    {"randuri", &TakeoverRecord::randuri, "rand", "randuri"},
    {"noi", &TakeoverRecord::noi, "nou", "noi"},
    {"actualizate", &TakeoverRecord::actualizate, "actualizat", "actualizate"},
    {"neschimbate", &TakeoverRecord::neschimbate, "neschimbat", "neschimbate"},
    {"pastrate_postate", &TakeoverRecord::pastratePostate, "pastrat (deja importat)", "pastrate (deja importate)"},
    {"cu_nota", &TakeoverRecord::cuNota, "cu nota", "cu nota"},
}};

// The whole text must be one integer: "", "12 " or "12.5" give nullopt, which makes
// readTakeoverRecord reject the row.
std::optional<long long> integerOf(const std::string& text) {
    long long v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc{} || r.ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

std::string count(long long n, const CountColumn& c, const regional::Settings& s) {
    return regional::formatDecimal(std::to_string(n), 0, s) + ' ' + (n == 1 ? c.one : c.many);
}

// Whether a format names months (%b, %B or %h, with or without flags).
bool namesMonths(std::string_view format) {
    // Trace: in "%-d %B %Y", the first % skips the flag "-" and finds "d", then "%B" returns true.
    // In "%%b", the second % is consumed as the conversion character, so the literal b is never
    // tested.
    for (std::size_t i = 0; i + 1 < format.size(); ++i) {
        if (format[i] != '%') continue;
        std::size_t j = i + 1;
        while (j + 1 < format.size() && std::string_view("-_0EO").find(format[j]) != std::string_view::npos) ++j;
        if (format[j] == 'b' || format[j] == 'B' || format[j] == 'h') return true;
        i = j;
    }
    return false;
}

// One element of an array text: quoted, with its quotes and backslashes
// escaped.
void appendArrayElement(std::string& out, const std::string& element) {
    // An empty out marks the first element and gets the opening brace, so the DateForm field must
    // start empty; the caller adds the closing brace.
    out.push_back(out.empty() ? '{' : ',');
    out.push_back('"');
    for (char c : element) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
}

}  // namespace

DateForm dateForm(const regional::Settings& settings) {
    DateForm form;
    form.shortDate = regional::windowsPictureFromFormat(settings.shortDateFormat);
    form.longTime = regional::windowsPictureFromFormat(settings.longTimeFormat);
    form.yearMax = std::to_string(settings.twoDigitYearMax);
    // Month names are sent only when the short date uses them; otherwise monthNames stays "". Full
    // names come before abbreviated ones, the order the logging function reads.
    if (namesMonths(settings.shortDateFormat)) {
        for (const std::string& name : settings.monthNames) appendArrayElement(form.monthNames, name);
        for (const std::string& name : settings.abbreviatedMonthNames) appendArrayElement(form.monthNames, name);
        form.monthNames.push_back('}');
    }
    return form;
}

std::optional<TakeoverRecord> readTakeoverRecord(const db::StoredFunction& f) {
    // Exactly one row with every count column present as an integer is required; anything else is
    // taken for a database that keeps no record.
    if (f.resultRows() != 1) return std::nullopt;
    TakeoverRecord r;
    for (const CountColumn& c : kCounts) {
        const int i = f.resultColumn(c.name);
        if (i < 0) return std::nullopt;
        const std::optional<long long> v = integerOf(f.resultValue(0, static_cast<size_t>(i)));
        if (!v) return std::nullopt;
        r.*c.field = *v;
    }
    const int sum = f.resultColumn("suma_ramburs");
    const int when = f.resultColumn("preluat_anterior_la");
    const int who = f.resultColumn("preluat_anterior_de");
    if (sum < 0 || when < 0 || who < 0) return std::nullopt;
    // A NULL sum is read as "0", so formatDecimal in the counts text always gets a number.
    r.sumaRamburs = f.resultIsNull(0, static_cast<size_t>(sum)) ? "0" : f.resultValue(0, static_cast<size_t>(sum));
    // A NULL time leaves preluatAnteriorLa unset, which is how earlierTakeoverText and
    // takeoverStatusText tell there was no earlier take-over.
    if (!f.resultIsNull(0, static_cast<size_t>(when))) r.preluatAnteriorLa = f.resultValue(0, static_cast<size_t>(when));
    r.preluatAnteriorDe = f.resultValue(0, static_cast<size_t>(who));
    // tipuri_nota is optional: without the column, the kinds stay "" and the warning ends after
    // its first sentence.
    if (const int kinds = f.resultColumn("tipuri_nota"); kinds >= 0)
        r.tipuriNota = f.resultValue(0, static_cast<size_t>(kinds));
    return r;
}

std::string regionalTimestamp(const std::string& text, const regional::Settings& s) {
    // YYYY-MM-DD HH:MM:SS, then perhaps a fraction, which is left out.
    int part[6] = {};
    // Fixed field offsets: "2026-12-12 09:15:02.123456" gives 2026, 12, 12, 9, 15 and 2. The
    // separators are not checked, and anything past the 19th character is ignored.
    constexpr size_t at[6] = {0, 5, 8, 11, 14, 17};
    constexpr size_t len[6] = {4, 2, 2, 2, 2, 2};
    if (text.size() < 19) return text;
    for (size_t i = 0; i < 6; ++i) {
        const char* b = text.data() + at[i];
        const auto r = std::from_chars(b, b + len[i], part[i]);
        if (r.ec != std::errc{} || r.ptr != b + len[i]) return text;
    }
    using namespace std::chrono;
    const year_month_day date{year{part[0]}, month{static_cast<unsigned>(part[1])}, day{static_cast<unsigned>(part[2])}};
    // date.ok() rejects days such as 2026-02-30; the seconds may reach 60, for a leap second. Any
    // rejected field returns the server's text unchanged.
    if (!date.ok() || part[3] > 23 || part[4] > 59 || part[5] > 60) return text;
    return regional::formatDate(date, s) + ' ' + regional::formatTime(part[3], part[4], part[5], s);
}

std::string takeoverCountsText(const TakeoverRecord& r, const regional::Settings& s) {
    // With randuri 1234 and noi 1 this starts "1.234 randuri - 1 nou, " under a dot group
    // separator; the sum gets two decimals.
    std::string out = count(r.*kCounts[0].field, kCounts[0], s) + " - ";
    for (size_t i = 1; i < kCounts.size(); ++i) {
        if (i > 1) out += ", ";
        out += count(r.*kCounts[i].field, kCounts[i], s);
    }
    return out + "; total " + regional::formatDecimal(r.sumaRamburs, 2, s);
}

std::string earlierTakeoverText(const TakeoverRecord& r, const regional::Settings& s) {
    // No earlier time gives "", but a known time without a user still gives the sentence, just
    // without " de ...".
    if (!r.preluatAnteriorLa) return {};
    std::string out = "Acelasi fisier a fost preluat si pe " + regionalTimestamp(*r.preluatAnteriorLa, s);
    if (!r.preluatAnteriorDe.empty()) out += " de " + r.preluatAnteriorDe;
    return out + '.';
}

std::string takeoverStatusText(const TakeoverRecord& r, const regional::Settings& s) {
    std::string out = "Preluare: " + takeoverCountsText(r, s);
    // Two sentences: the counts' ends in a digit and takes a full stop.
    if (r.preluatAnteriorLa) out = text::withFullStop(std::move(out)) + ' ' + earlierTakeoverText(r, s);
    return out;
}

std::string fileSha256(const std::string& path) {
    QFile file(QString::fromStdString(path));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The file must open, be read completely by addData and leave no device error; any failure
    // becomes the one "could not be read" error naming the path.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file) || file.error() != QFileDevice::NoError)
        throw wpv::Error("Fisierul \"" + path + "\" nu a putut fi citit.");
    return hash.result().toHex().toStdString();
}

const std::string& historyStatement() {
    // Built once and returned by reference, so a caller may keep the reference. The id is cast to
    // text to match its LongText column definition.
    static const std::string sql =
        "SELECT (data_preluare AT TIME ZONE 'UTC')::timestamp AS data_preluare, utilizator, nume_fisier, randuri,\n"
        "       noi, actualizate, neschimbate, pastrate_postate, cu_nota, suma_ramburs, sha256, id::text AS id,\n"
        "       (data_anulare AT TIME ZONE 'UTC')::timestamp AS data_anulare, utilizator_anulare\n"
        "  FROM log_sameday_preluari ORDER BY id DESC";
    return sql;
}

std::vector<db::FieldDef> historyColumns() {
    using db::FieldKind;
    // One definition per column of historyStatement, in the same order as its select list.
    return {
        {"data_preluare", FieldKind::DateTime, 0, true, true},
        {"utilizator", FieldKind::LongText, 0, false, true},
        {"nume_fisier", FieldKind::LongText, 0, false, true},
        {"randuri", FieldKind::Integer, 0, true, true},
        {"noi", FieldKind::Integer, 0, true, true},
        {"actualizate", FieldKind::Integer, 0, true, true},
        {"neschimbate", FieldKind::Integer, 0, true, true},
        {"pastrate_postate", FieldKind::Integer, 0, true, true},
        {"cu_nota", FieldKind::Integer, 0, true, true},
        {"suma_ramburs", FieldKind::Double, 0, true, true},
        {"sha256", FieldKind::LongText, 0, false, true},
        {"id", FieldKind::LongText, 0, true, true},
        {"data_anulare", FieldKind::DateTime, 0, false, true},
        {"utilizator_anulare", FieldKind::LongText, 0, false, true},
    };
}

}  // namespace collections
