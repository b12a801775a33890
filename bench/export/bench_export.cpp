// "Export Excel" of a large collections log against the search that showed
// its rows, and against libxlsxwriter writing the same workbook alone.
// Prints the figures; asserts nothing.
//
//   bench/export/run [collections] [repeats]
//
// Fills a company database (a clone of vek_template on the test cluster) with
// `collections` rows (100,000 by default) through bench/data/fill-collections,
// then times, best of `repeats` (3):
//   - search: the log statement opened and shown by the grid, with the
//     column "stare" computed (what "Cauta" costs);
//   - export: every shown row written to an .xlsx file as the button does it
//     (collections::exportShownRows: the cells read from the grid's query, the
//     workbook written by libxlsxwriter on a worker thread while this thread
//     runs its events);
//   - libxlsxwriter alone, same cells: the export's cells read beforehand into
//     plain arrays, then written with libxlsxwriter's own calls in the same
//     mode (constant memory), formats and widths: the library's time for this
//     workbook with nothing of ours per cell; split into the rows (cells
//     formatted into the temporary file) and workbook_close (the sheet copied
//     out of the temporary file and deflated into the zip);
//   - libxlsxwriter alone, constants: the first shown row written `collections`
//     times the same way;
//   - zlib alone: the export's sheet XML (read back out of its file) deflated
//     as libxlsxwriter's zip does it (raw deflate, zlib's default level, which
//     the library does not let its users choose), and at level 1 for
//     comparison.
// cpu is user + system time of this process over the write (all threads); the
// search's cpu leaves out the server's.
#include <QApplication>

#include <sys/resource.h>
#include <xlsxwriter.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <locale.h>
#include <map>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "collections/export/grid_export.h"
#include "collections/status/collection_status_view.h"
#include "grid/data_grid.h"
#include "../../tests/grid/grid_fixture.h"
#include "regional/regional.h"
#include "support/testdb.h"

#ifndef WPV_SOURCE_DIR
#define WPV_SOURCE_DIR "."
#endif

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

double cpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto us = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_usec); };
    return (us(u.ru_utime) + us(u.ru_stime)) / 1e3;
}

std::string loadAverage() {
    std::ifstream f("/proc/loadavg");
    std::string one, five, fifteen;
    f >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

struct Timing {
    double wall = 1e300, cpu = 1e300, close = 1e300;   // best of the repeats, ms
    void keep(double w, double c, double cl = 0) {
        if (w < wall) {
            wall = w;
            close = cl;
        }
        cpu = std::min(cpu, c);
    }
};

// A workbook's cells as plain values: what libxlsxwriter is given, no more.
struct PlainCell {
    enum Kind : char { Empty, Text, Number } kind = Empty;
    double number = 0;
    std::string text;
};
struct Plain {
    std::vector<std::string> captions, formats;   // formats: "" none
    std::vector<uint32_t> widths;
    std::vector<std::vector<PlainCell>> rows;
};

std::string formatOf(const xlsxwrite::Column& c, const regional::Settings& s) {
    if (!c.numberFormat.empty()) return c.numberFormat;
    switch (c.kind) {
    case xlsxwrite::Kind::Number: return "#,##0.00";
    case xlsxwrite::Kind::Date: return xlsxwrite::excelDateFormat(s.shortDateFormat);
    case xlsxwrite::Kind::DateTime: return xlsxwrite::excelDateFormat(s.shortDateFormat) + " hh:mm:ss";
    case xlsxwrite::Kind::Text: return {};
    }
    return {};
}

Plain plainCells(const grid::DataGrid& grid) {
    const xlsxwrite::Table t = collections::shownRowsTable(grid);
    const regional::Settings s = regional::current();
    Plain p;
    for (const xlsxwrite::Column& c : t.columns) {
        p.captions.push_back(c.caption);
        p.formats.push_back(formatOf(c, s));
        p.widths.push_back(c.widthPixels);
    }
    p.rows.resize(t.rows);
    for (size_t r = 0; r < t.rows; ++r)
        for (const xlsxwrite::Column& c : t.columns) {
            PlainCell cell;
            const xlsxwrite::Value v = c.cell ? c.cell(r) : xlsxwrite::Value{};
            if (const auto* text = std::get_if<std::string_view>(&v); text && !text->empty())
                cell = {PlainCell::Text, 0, std::string(*text)};
            else if (const auto* n = std::get_if<double>(&v))
                cell = {PlainCell::Number, *n, {}};
            else if (const auto* d = std::get_if<xlsxwrite::Date>(&v))
                cell = {PlainCell::Number, 25569.0 + d->days, {}};
            else if (const auto* dt = std::get_if<xlsxwrite::DateTime>(&v))
                cell = {PlainCell::Number, 25569.0 + static_cast<double>(dt->micros) / 86400e6, {}};
            p.rows[r].push_back(std::move(cell));
        }
    return p;
}

// libxlsxwriter's own calls over the plain cells (row 0's for every row when
// `constants`); `rows` data rows. Adds to `timing`.
void writeAlone(const Plain& p, size_t rows, bool constants, const std::string& path, Timing& timing) {
    locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    const locale_t previous = uselocale(c);
    const double cpu0 = cpuMs();
    const auto t0 = Clock::now();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(path.c_str(), &options);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Incasari");
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    std::map<std::string, lxw_format*> byCode;
    std::vector<lxw_format*> formats;
    for (size_t k = 0; k < p.captions.size(); ++k) {
        lxw_format*& f = byCode[p.formats[k]];
        if (!f && !p.formats[k].empty()) {
            f = workbook_add_format(wb);
            format_set_num_format(f, p.formats[k].c_str());
        }
        formats.push_back(f);
        worksheet_set_column_pixels(ws, static_cast<lxw_col_t>(k), static_cast<lxw_col_t>(k), p.widths[k], nullptr);
        worksheet_write_string(ws, 0, static_cast<lxw_col_t>(k), p.captions[k].c_str(), bold);
    }
    worksheet_freeze_panes(ws, 1, 0);
    for (size_t r = 0; r < rows; ++r) {
        const std::vector<PlainCell>& row = p.rows[constants ? 0 : r];
        for (size_t k = 0; k < row.size(); ++k) {
            const auto at = static_cast<lxw_col_t>(k);
            if (row[k].kind == PlainCell::Text)
                worksheet_write_string(ws, static_cast<lxw_row_t>(r + 1), at, row[k].text.c_str(), formats[k]);
            else if (row[k].kind == PlainCell::Number)
                worksheet_write_number(ws, static_cast<lxw_row_t>(r + 1), at, row[k].number, formats[k]);
        }
    }
    const auto t1 = Clock::now();
    workbook_close(wb);
    timing.keep(msSince(t0), cpuMs() - cpu0, msSince(t1));
    uselocale(previous);
    freelocale(c);
}

// The uncompressed text of one part of a zip file.
std::string zipPart(const std::string& path, const char* part) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!z) throw std::runtime_error("zip_open failed: " + path);
    zip_stat_t st;
    zip_file_t* f = zip_stat(z, part, 0, &st) == 0 ? zip_fopen(z, part, 0) : nullptr;
    std::string out(f ? st.size : 0, '\0');
    const bool read = f && zip_fread(f, out.data(), out.size()) == static_cast<zip_int64_t>(out.size());
    if (f) zip_fclose(f);
    zip_close(z);
    if (!read) throw std::runtime_error(std::string("no part ") + part + " in " + path);
    return out;
}

// Cpu ms of a raw deflate of `text` at `level`; its size in `compressed`.
double deflateMs(const std::string& text, int level, size_t& compressed) {
    const double cpu0 = cpuMs();
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    std::string out(1 << 20, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    compressed = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        rc = deflate(&z, Z_FINISH);
        compressed += out.size() - z.avail_out;
    }
    deflateEnd(&z);
    return cpuMs() - cpu0;
}

std::string ms(double v) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(0) << v << " ms";
    return s.str();
}

std::string ratio(double v) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(2) << v << "x";
    return s.str();
}

int run(int argc, char** argv) {
    const long rows = argc > 1 ? std::atol(argv[1]) : 100000;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    testdb::CompanyDatabase company("bench_export");
    const std::filesystem::path fill = std::filesystem::path(WPV_SOURCE_DIR) / "bench/data/fill-collections";
    const std::string cmd = fill.string() + " " + company.name() + " " + std::to_string(rows) + " >/dev/null";
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("fill-collections failed");

    gridtest::LogView view(company.name(), std::chrono::year{2000} / 1 / 1);
    db::Query& query = view.query;
    grid::DataGrid& grid = view.grid;
    collections::installCollectionStatus(grid);
    view.attach();
    grid.show();

    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::string out = (dir / "bench_export.xlsx").string();
    const std::string alone = (dir / "bench_export_alone.xlsx").string();
    const std::string loadBefore = loadAverage();
    Timing search, write, same, constants;
    for (int i = 0; i < repeats; ++i) {
        query.close();
        double cpu0 = cpuMs();
        auto t0 = Clock::now();
        query.open();
        QApplication::processEvents();
        search.keep(msSince(t0), cpuMs() - cpu0);

        cpu0 = cpuMs();
        t0 = Clock::now();
        collections::exportShownRows(grid, out);
        write.keep(msSince(t0), cpuMs() - cpu0);

        const Plain plain = plainCells(grid);
        writeAlone(plain, plain.rows.size(), false, alone, same);
        writeAlone(plain, plain.rows.size(), true, alone, constants);
    }
    const std::string sheet = zipPart(out, "xl/worksheets/sheet1.xml");
    double deflateDefault = 1e300, deflateFast = 1e300;
    size_t packed = 0, packedFast = 0;
    for (int i = 0; i < repeats; ++i) {
        deflateDefault = std::min(deflateDefault, deflateMs(sheet, Z_DEFAULT_COMPRESSION, packed));
        deflateFast = std::min(deflateFast, deflateMs(sheet, 1, packedFast));
    }
    const size_t shown = static_cast<size_t>(grid.filteredRecordCount());
    std::cout << "rows shown:     " << shown << " x " << grid.columnCount() << " columns; best of " << repeats
              << "; load average " << loadBefore << " before, " << loadAverage() << " after\n"
              << "search:         " << ms(search.wall) << "  (cpu " << ms(search.cpu)
              << " in this process; open + grid, \"stare\" computed)\n"
              << "export:         " << ms(write.wall) << "  (cpu " << ms(write.cpu) << "; "
              << std::filesystem::file_size(out) / 1024 << " KiB; as the button: worker thread)\n"
              << "libxlsxwriter alone, same cells: " << ms(same.wall) << "  (cpu " << ms(same.cpu)
              << "; rows " << ms(same.wall - same.close) << ", workbook_close " << ms(same.close) << ")\n"
              << "libxlsxwriter alone, constants:  " << ms(constants.wall) << "  (cpu " << ms(constants.cpu)
              << "; rows " << ms(constants.wall - constants.close) << ", workbook_close " << ms(constants.close)
              << ")\n"
              << "zlib alone, the sheet's " << sheet.size() / (1 << 20) << " MiB of XML: cpu " << ms(deflateDefault)
              << " at the default level (" << packed / 1024 << " KiB); at level 1 cpu " << ms(deflateFast) << " ("
              << packedFast / 1024 << " KiB)\n"
              << "export/search:  " << ratio(write.wall / search.wall) << "  (target <= 1x: "
              << (write.wall <= search.wall ? "met" : "not met") << ")\n"
              << "floor/search:   " << ratio(same.wall / search.wall)
              << "  (libxlsxwriter alone, same cells; export/floor " << ratio(write.wall / same.wall) << ")\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "bench_export: " << e.what() << "\n";
        return 1;
    }
}
