#include "xlsxwrite/table_writer.h"

#include "xlsxwrite/internal/c_numeric_locale.h"

#include <xlsxwriter.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace xlsxwrite {

namespace {

// Closes (and so writes and frees) the workbook; what close reports is read by
// Workbook::close, a close from the destructor is an abandoned write.
struct Workbook {
    explicit Workbook(const std::string& path) : path_(path) {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;   // rows go to a temporary file: memory stays flat for any count
        options.use_zip64 = LXW_TRUE;
        wb_ = workbook_new_opt(path.c_str(), &options);
        if (!wb_) fail("nu a putut fi creat", "workbook_new_opt failed");
    }
    ~Workbook() {
        if (wb_) {
            workbook_close(wb_);
            std::remove(path_.c_str());
        }
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    void close() {
        const lxw_error e = workbook_close(std::exchange(wb_, nullptr));
        if (e != LXW_NO_ERROR) {
            std::remove(path_.c_str());
            fail("nu a putut fi scris", lxw_strerror(e));
        }
    }
    [[noreturn]] void fail(const char* what, const std::string& reason) const {
        wpv::ErrorContext ctx;
        ctx.file = path_;
        ctx.detail = reason;
        throw WriteError("Fisierul Excel \"" + path_ + "\" " + what +
                             " (folderul nu exista, nu poate fi scris sau discul este plin)",
                         ctx);
    }
    lxw_workbook* get() const { return wb_; }

private:
    std::string path_;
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

// text: the copy libxlsxwriter takes, ended by a NUL; kept from cell to cell.
void writeCell(lxw_worksheet* ws, lxw_row_t r, lxw_col_t c, const Value& v, lxw_format* f, std::string& text) {
    if (const auto* t = std::get_if<std::string_view>(&v)) {
        if (t->empty()) return;
        text.assign(*t);
        worksheet_write_string(ws, r, c, text.c_str(), f);
    } else if (const auto* n = std::get_if<double>(&v)) {
        worksheet_write_number(ws, r, c, *n, f);
    } else if (const auto* d = std::get_if<Date>(&v)) {
        worksheet_write_number(ws, r, c, kEpochSerial + d->days, f);
    } else if (const auto* dt = std::get_if<DateTime>(&v)) {
        const double days = static_cast<double>(dt->micros) / 86400e6;
        worksheet_write_number(ws, r, c, kEpochSerial + days, f);
    }
}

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

void writeTable(const Table& t, const std::string& path, const regional::Settings& settings,
                const Progress& progress) {
    const detail::CNumericLocale cNumbers;
    Workbook wb(path);
    lxw_worksheet* ws = workbook_add_worksheet(wb.get(), t.sheetName.c_str());
    if (!ws) wb.fail("nu a putut fi creat", "workbook_add_worksheet failed");
    lxw_format* header = workbook_add_format(wb.get());
    format_set_bold(header);
    std::vector<lxw_format*> formats, totals;
    Formats made(wb.get());
    for (size_t c = 0; c < t.columns.size(); ++c) {
        const Column& col = t.columns[c];
        const std::string code = defaultFormat(col, settings);
        formats.push_back(code.empty() ? nullptr : made.get(code, false));
        totals.push_back(made.get(code.empty() ? "General" : code, true));
        worksheet_set_column_pixels(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), col.widthPixels,
                                    nullptr);
    }
    worksheet_freeze_panes(ws, 1, 0);
    for (size_t c = 0; c < t.columns.size(); ++c)
        worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), t.columns[c].caption.c_str(), header);
    std::vector<double> sums(t.columns.size(), 0.0);
    std::string text;
    constexpr size_t kProgressRows = 4096;
    for (size_t r = 0; r < t.rows; ++r) {
        for (size_t c = 0; c < t.columns.size(); ++c) {
            const Column& col = t.columns[c];
            const Value v = col.cell ? col.cell(r) : Value{};
            if (col.total)
                if (const auto* n = std::get_if<double>(&v)) sums[c] += *n;
            writeCell(ws, static_cast<lxw_row_t>(r + 1), static_cast<lxw_col_t>(c), v, formats[c], text);
        }
        if (progress && (r + 1) % kProgressRows == 0) progress(r + 1);
    }
    if (progress) progress(t.rows);
    const auto totalRow = static_cast<lxw_row_t>(t.rows + 1);
    if (!t.columns.empty()) worksheet_write_string(ws, totalRow, 0, t.totalCaption.c_str(), header);
    for (size_t c = 0; c < t.columns.size(); ++c) {
        if (!t.columns[c].total) continue;
        const std::string col = columnName(c);
        const std::string formula = "=SUM(" + col + "2:" + col + std::to_string(t.rows + 1) + ")";
        // The cached result is the sum to the cent, as the grid's footer has it.
        const double cached = std::round(sums[c] * 100.0) / 100.0;
        worksheet_write_formula_num(ws, totalRow, static_cast<lxw_col_t>(c), formula.c_str(), totals[c], cached);
    }
    wb.close();
}

}  // namespace xlsxwrite
