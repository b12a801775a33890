#include "xlsxwrite/table_writer.h"

#include "xlsxwrite/internal/c_numeric_locale.h"

#include <xlsxwriter.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

namespace xlsxwrite {

namespace {

namespace fs = std::filesystem;

fs::path nativePath(const std::string& utf8) {
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

[[noreturn]] void fail(const std::string& target, const std::string& what, const std::string& reason) {
    wpv::ErrorContext ctx;
    ctx.file = target;
    ctx.detail = reason;
    throw WriteError("Fisierul Excel \"" + target + "\" " + what, ctx);
}

// The file the workbook is written to: a new one beside the target, in its
// folder, that replaces the target only once it is written whole. Until then
// the target stays as it was; the new file goes on every other path. Nothing
// else is created or removed.
class Replacement {
public:
    explicit Replacement(const std::string& target) : target_(target) {
        checkTarget();
        std::random_device random;
        for (int attempt = 0; attempt < 16 && written_.empty(); ++attempt) {
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
            std::error_code ec;
            if (!fs::exists(nativePath(target_ + suffix), ec) && !ec) written_ = target_ + suffix;
        }
        if (written_.empty()) fail(target_, kNotCreated, "no free name for the new file beside it");
    }
    ~Replacement() {
        std::error_code ec;
        if (!committed_) fs::remove(nativePath(written_), ec);
    }
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // Where the workbook is written.
    const std::string& path() const { return written_; }

    // The new file takes the target's place (and a replaced file's rights).
    void commit() {
        std::error_code ec;
        const fs::path from = nativePath(written_), to = nativePath(target_);
        if (const fs::file_status old = fs::status(to, ec); !ec && fs::is_regular_file(old))
            fs::permissions(from, old.permissions(), ec);
        fs::rename(from, to, ec);
        if (ec) fail(target_, "nu a putut fi inlocuit; a ramas cum era", ec.message());
        committed_ = true;
    }

    static constexpr const char* kNotCreated =
        "nu a putut fi creat (folderul nu exista, nu poate fi scris sau discul este plin)";

private:
    // A target that is there must be a file this user may write; a folder
    // (or anything else) is refused before anything is written.
    void checkTarget() const {
        std::error_code ec;
        const fs::path target = nativePath(target_);
        const fs::file_status st = fs::status(target, ec);
        if (ec || !fs::exists(st)) return;
        if (!fs::is_regular_file(st))
            fail(target_, "nu a fost scris: pe acest loc se afla un folder, nu un fisier; nu s-a schimbat nimic",
                 "not a regular file");
        std::fstream probe(target, std::ios::in | std::ios::out | std::ios::binary);   // does not truncate
        if (!probe.is_open())
            fail(target_,
                 "nu poate fi inlocuit (este deschis in alt program, doar pentru citire sau fara drept de scriere); "
                 "nu s-a schimbat nimic",
                 "the file cannot be opened for writing");
    }

    std::string target_;
    std::string written_;
    bool committed_ = false;
};

// The workbook being written; one that is not closed is dropped unwritten.
class Workbook {
public:
    Workbook(const std::string& path, const std::string& target) : target_(target) {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;   // rows go to a temporary file: memory stays flat for any count
        options.use_zip64 = LXW_TRUE;
        wb_ = workbook_new_opt(path.c_str(), &options);
        if (!wb_) fail(target_, Replacement::kNotCreated, "workbook_new_opt failed");
    }
    ~Workbook() {
        if (wb_) lxw_workbook_free(wb_);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    void close() {
        const lxw_error e = workbook_close(std::exchange(wb_, nullptr));
        if (e != LXW_NO_ERROR)
            fail(target_, "nu a putut fi scris (folderul nu exista, nu poate fi scris sau discul este plin)",
                 lxw_strerror(e));
    }
    // What libxlsxwriter says of a step: anything but success fails the write.
    void check(lxw_error e, const std::string& where) const {
        if (e != LXW_NO_ERROR) fail(target_, "nu a putut fi scris: " + where, lxw_strerror(e));
    }
    lxw_workbook* get() const { return wb_; }

private:
    std::string target_;
    lxw_workbook* wb_ = nullptr;
};

// Serial date of the 1900 system: 1970-01-01 is day 25569.
constexpr double kEpochSerial = 25569.0;

// One format per number format and weight. libxlsxwriter keeps the index of
// the first of equal formats only: each cell written with a second one looks
// it up again (a copy of the format, hashed whole), which cost more than
// writing the cell.
class Formats {
public:
    explicit Formats(lxw_workbook* wb) : wb_(wb) {}
    lxw_format* get(const std::string& code, bool bold) {
        lxw_format*& f = made_[{code, bold}];
        if (!f) {
            f = workbook_add_format(wb_);
            if (!f) throw std::bad_alloc();
            format_set_num_format(f, code.c_str());
            if (bold) format_set_bold(f);
        }
        return f;
    }

private:
    lxw_workbook* wb_;
    std::map<std::pair<std::string, bool>, lxw_format*> made_;
};

std::string defaultFormat(const Column& c, const regional::Settings& s) {
    if (!c.numberFormat.empty()) return c.numberFormat;
    switch (c.kind) {
    case Kind::Number: return "#,##0.00";
    case Kind::Date: return excelDateFormat(s.shortDateFormat);
    case Kind::DateTime: return excelDateFormat(s.shortDateFormat) + " hh:mm:ss";
    case Kind::Text: return {};
    }
    return {};
}

// The longest start of a UTF-8 text that a cell holds: at most kMaxCellText
// UTF-16 units (as the spreadsheet programs count), whole characters only.
size_t cellTextLength(std::string_view t) {
    if (t.size() <= kMaxCellText) return t.size();   // a UTF-8 byte is at most one UTF-16 unit
    size_t units = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        const auto b = static_cast<unsigned char>(t[i]);
        if ((b & 0xC0) == 0x80) continue;   // inside a character
        const size_t u = b >= 0xF0 ? 2 : 1;
        if (units + u > kMaxCellText) return i;
        units += u;
    }
    return t.size();
}

// Writes the cells of a table, checking every step; counts the texts cut.
class CellWriter {
public:
    CellWriter(const Workbook& wb, lxw_worksheet* ws, const Table& t) : wb_(wb), ws_(ws), t_(t) {}

    void write(lxw_row_t r, lxw_col_t c, const Value& v, lxw_format* f) {
        lxw_error e = LXW_NO_ERROR;
        if (const auto* t = std::get_if<std::string_view>(&v)) {
            if (t->empty()) return;
            const size_t keep = cellTextLength(*t);
            if (keep < t->size()) cut(r, c);
            text_.assign(t->substr(0, keep));
            e = worksheet_write_string(ws_, r, c, text_.c_str(), f);
        } else if (const auto* n = std::get_if<double>(&v)) {
            e = worksheet_write_number(ws_, r, c, *n, f);
        } else if (const auto* d = std::get_if<Date>(&v)) {
            e = worksheet_write_number(ws_, r, c, kEpochSerial + d->days, f);
        } else if (const auto* dt = std::get_if<DateTime>(&v)) {
            const double days = static_cast<double>(dt->micros) / 86400e6;
            e = worksheet_write_number(ws_, r, c, kEpochSerial + days, f);
        }
        check(e, r, c);
    }
    void check(lxw_error e, lxw_row_t r, lxw_col_t c) const {
        if (e != LXW_NO_ERROR) wb_.check(e, where(r, c));
    }
    const Written& written() const { return written_; }

private:
    std::string where(lxw_row_t r, lxw_col_t c) const {
        return "randul " + std::to_string(r + 1) + ", coloana \"" + t_.columns[c].caption + "\"";
    }
    void cut(lxw_row_t r, lxw_col_t c) {
        if (written_.cutTexts++ == 0) {
            written_.firstCutRow = r + 1;
            written_.firstCutColumn = t_.columns[c].caption;
        }
    }

    const Workbook& wb_;
    lxw_worksheet* ws_;
    const Table& t_;
    std::string text_;   // the copy libxlsxwriter takes, ended by a NUL; kept from cell to cell
    Written written_;
};

std::string columnName(size_t c) {
    std::string out;
    for (size_t n = c + 1; n > 0; n = (n - 1) / 26) out.insert(out.begin(), static_cast<char>('A' + (n - 1) % 26));
    return out;
}

}  // namespace

std::string excelDateFormat(std::string_view p) {
    std::string out;
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i] != '%' || i + 1 == p.size()) {
            out.push_back(p[i]);
            continue;
        }
        switch (p[++i]) {
        case 'd': out += "dd"; break;
        case 'e': out += "d"; break;
        case 'm': out += "mm"; break;
        case 'Y': out += "yyyy"; break;
        case 'y': out += "yy"; break;
        case 'b': out += "mmm"; break;
        case 'B': out += "mmmm"; break;
        case 'a': out += "ddd"; break;
        case 'A': out += "dddd"; break;
        case 'H': out += "hh"; break;
        case 'I': out += "hh"; break;
        case 'M': out += "mm"; break;
        case 'S': out += "ss"; break;
        case 'p': out += "AM/PM"; break;
        case 'F': out += "yyyy-mm-dd"; break;
        case 'D': out += "mm/dd/yy"; break;
        case 'T': out += "hh:mm:ss"; break;
        case 'R': out += "hh:mm"; break;
        case '%': out += "%"; break;
        default: out.push_back(p[i]);
        }
    }
    return out;
}

std::string Written::notice() const {
    if (cutTexts == 0) return {};
    const std::string first = "randul " + std::to_string(firstCutRow) + ", coloana \"" + firstCutColumn + "\"";
    if (cutTexts == 1)
        return "Fisierul Excel a fost scris, dar un text mai lung de " + std::to_string(kMaxCellText) +
               " de caractere (cat primeste o celula Excel) a fost taiat la aceasta lungime: " + first + ".";
    return "Fisierul Excel a fost scris, dar " + std::to_string(cutTexts) + " texte mai lungi de " +
           std::to_string(kMaxCellText) + " de caractere (cat primeste o celula Excel) au fost taiate la aceasta " +
           "lungime; primul: " + first + ".";
}

namespace {

// More than a sheet holds is refused before anything is written.
void checkSize(const Table& t, const std::string& target) {
    if (t.rows > kMaxDataRows)
        fail(target,
             "nu a fost scris: are " + std::to_string(t.rows) + " de randuri, iar o foaie Excel primeste cel mult " +
                 std::to_string(kMaxDataRows) + " (cu antetul si randul de total); restrangeti randurile cu un " +
                 "filtru. Nu s-a schimbat nimic.",
             "too many rows");
    if (t.columns.size() > LXW_COL_MAX)
        fail(target, "nu a fost scris: are prea multe coloane pentru o foaie Excel. Nu s-a schimbat nimic.",
             "too many columns");
}

struct SheetFormats {
    lxw_format* header = nullptr;
    std::vector<lxw_format*> cells, totals;
};

// The columns' widths and formats, the frozen header row of captions.
SheetFormats writeHeader(lxw_workbook* wb, lxw_worksheet* ws, const Table& t, const regional::Settings& settings,
                         CellWriter& cells) {
    SheetFormats f;
    f.header = workbook_add_format(wb);
    if (!f.header) throw std::bad_alloc();
    format_set_bold(f.header);
    Formats made(wb);
    for (size_t c = 0; c < t.columns.size(); ++c) {
        const Column& col = t.columns[c];
        const std::string code = defaultFormat(col, settings);
        f.cells.push_back(code.empty() ? nullptr : made.get(code, false));
        f.totals.push_back(made.get(code.empty() ? "General" : code, true));
        const auto lc = static_cast<lxw_col_t>(c);
        cells.check(worksheet_set_column_pixels(ws, lc, lc, col.widthPixels, nullptr), 0, lc);
    }
    worksheet_freeze_panes(ws, 1, 0);
    for (size_t c = 0; c < t.columns.size(); ++c)
        cells.write(0, static_cast<lxw_col_t>(c), std::string_view(t.columns[c].caption), f.header);
    return f;
}

// The data rows; the sums of the total columns.
std::vector<double> writeRows(const Table& t, const SheetFormats& f, CellWriter& cells, const Progress& progress) {
    std::vector<double> sums(t.columns.size(), 0.0);
    constexpr size_t kProgressRows = 4096;
    for (size_t r = 0; r < t.rows; ++r) {
        for (size_t c = 0; c < t.columns.size(); ++c) {
            const Column& col = t.columns[c];
            const Value v = col.cell ? col.cell(r) : Value{};
            if (col.total)
                if (const auto* n = std::get_if<double>(&v)) sums[c] += *n;
            cells.write(static_cast<lxw_row_t>(r + 1), static_cast<lxw_col_t>(c), v, f.cells[c]);
        }
        if (progress && (r + 1) % kProgressRows == 0) progress(r + 1);
    }
    if (progress) progress(t.rows);
    return sums;
}

void writeTotals(lxw_worksheet* ws, const Table& t, const SheetFormats& f, const std::vector<double>& sums,
                 CellWriter& cells) {
    const auto totalRow = static_cast<lxw_row_t>(t.rows + 1);
    if (!t.columns.empty()) cells.write(totalRow, 0, std::string_view(t.totalCaption), f.header);
    for (size_t c = 0; c < t.columns.size(); ++c) {
        if (!t.columns[c].total) continue;
        const std::string col = columnName(c);
        const std::string formula = "=SUM(" + col + "2:" + col + std::to_string(t.rows + 1) + ")";
        // The cached result is the sum to the cent, as the grid's footer has it.
        const double cached = std::round(sums[c] * 100.0) / 100.0;
        const auto lc = static_cast<lxw_col_t>(c);
        cells.check(worksheet_write_formula_num(ws, totalRow, lc, formula.c_str(), f.totals[c], cached), totalRow,
                    lc);
    }
}

}  // namespace

Written writeTable(const Table& t, const std::string& path, const regional::Settings& settings,
                   const Progress& progress) {
    checkSize(t, path);
    const detail::CNumericLocale cNumbers;
    Replacement file(path);
    Workbook wb(file.path(), path);
    lxw_worksheet* ws = workbook_add_worksheet(wb.get(), t.sheetName.c_str());
    if (!ws) fail(path, Replacement::kNotCreated, "workbook_add_worksheet failed");
    CellWriter cells(wb, ws, t);
    const SheetFormats formats = writeHeader(wb.get(), ws, t, settings, cells);
    const std::vector<double> sums = writeRows(t, formats, cells, progress);
    writeTotals(ws, t, formats, sums, cells);
    wb.close();
    file.commit();
    return cells.written();
}

}  // namespace xlsxwrite
