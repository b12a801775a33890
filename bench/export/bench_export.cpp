// "Export Excel" of a large collections log against the search that showed
// its rows. Prints the figures; asserts nothing.
//
//   bench/export/run [collections]
//
// Fills a company database (a clone of vek_template on the test cluster) with
// `collections` rows (100,000 by default) through bench/data/fill-collections,
// then times, best of three: the search (the log statement opened and shown
// by the grid, with the column "stare" computed) and the export of every
// shown row to an .xlsx file (libxlsxwriter).
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "collections/export/grid_export.h"
#include "collections/status/collection_status_view.h"
#include "grid/data_grid.h"
#include "../../tests/grid/grid_fixture.h"
#include "support/testdb.h"

#ifndef WPV_SOURCE_DIR
#define WPV_SOURCE_DIR "."
#endif

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

int run(int argc, char** argv) {
    const long rows = argc > 1 ? std::atol(argv[1]) : 100000;
    testdb::CompanyDatabase company("bench_export");
    const std::filesystem::path fill = std::filesystem::path(WPV_SOURCE_DIR) / "bench/data/fill-collections";
    const std::string cmd = fill.string() + " " + company.name() + " " + std::to_string(rows) + " >/dev/null";
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("fill-collections failed");

    db::Connection conn("conVek");
    gridtest::configureVek(conn, company.name());
    db::Query query("dsLogSamedayIncasari", conn, gridtest::kLogStatement, gridtest::logFields(),
                    {"data_awb", "awb"});
    query.params().setKind("pDataIncep", db::ParamKind::Date);
    query.paramByName("pDataIncep").setDate(std::chrono::year{2000} / 1 / 1);
    grid::DataGrid grid;
    gridtest::addLogColumns(grid);
    collections::installCollectionStatus(grid);
    grid.setQuery(&query);
    grid.resize(1218, 343);
    grid.show();

    const std::filesystem::path out = std::filesystem::temp_directory_path() / "bench_export.xlsx";
    double search = 1e300, write = 1e300;
    for (int i = 0; i < 3; ++i) {
        query.close();
        auto t0 = Clock::now();
        query.open();
        QApplication::processEvents();
        search = std::min(search, msSince(t0));
        t0 = Clock::now();
        collections::exportShownRows(grid, out.string());
        write = std::min(write, msSince(t0));
    }
    std::cout << "rows shown:  " << grid.filteredRecordCount() << " x " << grid.columnCount() << " columns\n"
              << "search:      " << search << " ms (open + grid, \"stare\" computed)\n"
              << "export:      " << write << " ms (" << std::filesystem::file_size(out) / 1024 << " KiB, "
              << out.string() << ")\n"
              << "export/search: " << write / search << "\n";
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
