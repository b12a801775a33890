// The data grid over a large collections log, side by side with its peers in
// one run. Prints the figures; asserts nothing.
//
//   bench/grid/run [collections] [search repeats]
//
// Builds a company database (a clone of vek_template on the SSL test cluster)
// with `collections` rows (1,000,000 by default) through bench/data/
// fill-collections, or through its own fill when that script is missing, then:
//   - the search: open the collections log statement and show it in the grid,
//     against psql fetching the same statement (psql -X -At -c ... > /dev/null);
//   - the memory the rows take (the query's column store and the grid's own
//     indexes) against the size of psql's unaligned output of them;
//   - every keystroke of typing "bucuresti" into the county filter and then
//     deleting it, grid against QSortFilterProxyModel (setFilterFixedString,
//     case-insensitive) over a table model of the same rows;
//   - sorting a text and a number column, grid against the same proxy model.
// The grid's times include a synchronous repaint of the whole grid.
#include <QAbstractTableModel>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSortFilterProxyModel>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "grid/data_grid.h"
#include "../../tests/grid/grid_fixture.h"
#include "site/site.h"
#include "support/testdb.h"

#ifndef WPV_SOURCE_DIR
// When the build does not define WPV_SOURCE_DIR, the fill script is looked up relative to the
// working directory, so the benchmark then finds bench/data/fill-collections only when run from
// the source root.
#define WPV_SOURCE_DIR "."
#endif

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds elapsed since t0, taken on the steady clock so that changes to the system clock
// during a run cannot bend a timing.
double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Fixed-point text of a number, without the C library's locale.
std::string fixed(double v, int decimals) {
    char buf[64];
    // For example, fixed(1234.567, 1) gives "1234.6", and fixed(0.004, 2) gives "0.00".
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return std::string(buf, r.ptr);
}

// Right-aligns by default and left-aligns when left is true, e.g. pad("ms", 5) gives "   ms". Text
// longer than width comes back whole, so an overlong cell pushes the rest of its line to the
// right.
std::string pad(std::string s, size_t width, bool left = false) {
    if (s.size() >= width) return s;
    return left ? s + std::string(width - s.size(), ' ') : std::string(width - s.size(), ' ') + s;
}

std::string count(long long n) { return std::to_string(n); }

// The log's rows as a table model: display text of every column, converted on
// demand, as a model over a result set would give them.
class LogModel : public QAbstractTableModel {
public:
    // Keeps only a reference: the query must outlive the model and stay open while the proxy reads
    // through it.
    explicit LogModel(const db::Query& q) : q_(q) {}
    // A flat table: only the invalid root index has rows, and every child index reports 0, as Qt's
    // table models require.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(q_.recordCount());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(q_.fields().size());
    }
    // Answers only DisplayRole. Null cells give an invalid QVariant, and numbers stay double or
    // integer, so the proxy's sort compares them as numbers rather than as text.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        const db::Column& c = q_.column(static_cast<size_t>(index.column()));
        const auto r = static_cast<size_t>(index.row());
        if (c.isNull(r)) return QVariant();
        switch (c.kind()) {
        case db::FieldKind::Text:
        case db::FieldKind::LongText: {
            const std::string_view t = c.text(r);
            return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
        }
        case db::FieldKind::Double: return c.number(r);
        case db::FieldKind::Integer: return c.integer(r);
        // Any other field kind falls back to the column's own string form.
        default: return QString::fromStdString(c.asString(r));
        }
    }

private:
    const db::Query& q_;
};

// Rows default to 1,000,000 and repeats to 3, and repeats are raised to at least 1. A non-numeric
// argument reads as 0 through atol/atoi.
int run(int argc, char** argv) {
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const testdb::Env& env = testdb::env();

    std::cout << "grid benchmark: " << rows << " collections\n";
    testdb::CompanyDatabase company("bench_grid");
    const std::filesystem::path fill = std::filesystem::path(WPV_SOURCE_DIR) / "bench/data/fill-collections";
    const auto fillStart = Clock::now();
    // The fill script is preferred when it exists. A nonzero exit status aborts the whole run
    // through the exception caught in main.
    if (std::filesystem::exists(fill)) {
        std::cout << "filling with " << fill.string() << "\n" << std::flush;
        const std::string cmd = fill.string() + " " + company.name() + " " + std::to_string(rows) + " >/dev/null";
        if (std::system(cmd.c_str()) != 0) throw std::runtime_error("fill-collections failed");
    } else {
        std::cout << "filling with generate_series\n" << std::flush;
        const std::string n = std::to_string(rows);
        // Fallback fill: counties cycle through nine values by g % 9, so with 1,000,000 rows
        // BUCURESTI (g % 9 == 5) lands in 111,111 of them. A doc row is added only for AWBs whose
        // last digit is not 0, which gives 900,000 here.
        company.superuser().exec(
            "insert into log_sameday_incasari select"
            " localtimestamp - (g % 36000) * interval '1 second', '1ONBLN' || lpad(g::text, 9, '0'),"
            " (array['POPESCU','IONESCU','POP','RADU'])[1 + g % 4] || ' ' || (array['ION','MARIA','ANA'])[1 + g % 3],"
            " (array['CLUJ','BIHOR','ALBA','TIMIS','IASI','BUCURESTI','CONSTANTA','BRASOV','SIBIU'])[1 + g % 9],"
            " 'Oras ' || g % 300, 'Str. Lunga nr. ' || g % 180, 'Str. Fabricii nr. 10', 'FCL' || lpad(g::text, 9, '0'),"
            " round((9.99 + (g * 7919 % 250000) / 100.0)::numeric, 2), current_date - (g * 104729 % 730)::int,"
            " current_date - (g * 104729 % 730)::int + 2, (1 + g % 3)::text, 'Sameday.xlsx', null"
            " from generate_series(1, " + n + ") g;"
            "insert into doc (data_doc, tip_doc, nr_doc, val_mon, moneda, partener)"
            " select data_awb, 'Ch_INC', right(awb, 15), suma_ramburs, 'RON', nume_destinatar"
            " from log_sameday_incasari where right(awb, 1) <> '0';"
            "analyze");
    }
    std::cout << "filled in " << fixed(msSince(fillStart) / 1000, 1) << " s\n\n";

    // psql: the same statement, the start date written in.
    std::string sql = gridtest::kLogStatement;
    // Writes the 11-character placeholder ":pDataIncep" out as a literal date. If the statement
    // lacks it, find returns npos and replace throws std::out_of_range, which main reports.
    sql.replace(sql.find(":pDataIncep"), 11, "date '2000-01-01'");
    // The process id in the name keeps runs that overlap from overwriting each other's files.
    const std::string sqlFile = "/tmp/wpv_bench_grid_" + std::to_string(getpid()) + ".sql";
    std::ofstream(sqlFile) << sql;
    // -X skips the user's psqlrc, and -At prints unaligned rows without headers. The statement
    // file is pasted into -c through the shell's $(cat ...).
    const std::string psql = "PGPASSWORD='" + site::databasePassword() + "' PGSSLMODE=prefer psql -X -At -h " +
                             env.host + " -p " + std::to_string(env.port) + " -U " + site::databaseUser() +
                             " -d " + company.name() + " -c \"$(cat " + sqlFile + ")\"";
    const std::string sizeFile = sqlFile + ".size";
    // This first psql run only measures: its output goes through wc -c into a side file, and that
    // byte count becomes the peer for the memory lines. If the file cannot be read, textBytes
    // stays 0.
    if (std::system((psql + " | wc -c > " + sizeFile).c_str()) != 0) throw std::runtime_error("psql failed");
    long long textBytes = 0;
    std::ifstream(sizeFile) >> textBytes;
    std::filesystem::remove(sizeFile);

    // The view searches from 2000-01-01, the same date written into psql's statement, so both
    // sides fetch the same rows.
    gridtest::LogView view(company.name(), std::chrono::year{2000} / 1 / 1);
    db::Query& query = view.query;
    grid::DataGrid& grid = view.grid;
    grid.setGridStyleSheet(gridtest::devExpressSheet());
    grid.setFooterSums({QStringLiteral("suma_ramburs"), QStringLiteral("val_mon_ch")});
    view.attach();
    grid.show();
    // Lets the shown grid finish laying out and painting before anything is timed.
    QApplication::processEvents();

    // --- the search -------------------------------------------------------------
    std::vector<double> psqlMs, gridMs;
    // Each repeat times psql first. It then closes the query and processes events outside the
    // clock, so the grid's timing covers only open plus a full repaint.
    for (int i = 0; i < repeats; ++i) {
        auto t0 = Clock::now();
        if (std::system((psql + " > /dev/null").c_str()) != 0) throw std::runtime_error("psql failed");
        psqlMs.push_back(msSince(t0));
        query.close();
        QApplication::processEvents();
        t0 = Clock::now();
        query.open();
        grid.repaint();
        gridMs.push_back(msSince(t0));
    }
    std::sort(psqlMs.begin(), psqlMs.end());
    std::sort(gridMs.begin(), gridMs.end());
    // Median as the middle of the sorted times: with 3 repeats index 1. With an even count it
    // takes the upper middle, e.g. index 2 of 4.
    const double psqlMed = psqlMs[psqlMs.size() / 2], gridMed = gridMs[gridMs.size() / 2];
    // Row count and memory are read after the last open, before any filter is typed.
    const long long shown = grid.filteredRecordCount();

    const double rowsMem = static_cast<double>(query.memoryBytes());
    const double gridMem = static_cast<double>(grid.memoryBytes());

    std::cout << pad("", 44, true) << pad("grid", 14) << pad("peer", 14) << pad("ratio", 14) << "   target\n";
    // ratio: grid/peer where the grid should stay within a factor of the peer;
    // for speed-ups (faster = true) the peer's time over the grid's.
    auto line = [](const std::string& what, const std::string& a, const std::string& b, double ratio,
                   const std::string& target, bool ok, bool faster = false) {
        // With faster set, the printed figure is 1/ratio, with one decimal unless the speed-up
        // exceeds 100x: ratio 0.04 prints "25.0x faster", ratio 0.005 prints "200x faster". An
        // empty target prints no verdict.
        std::cout << pad(what, 44, true) << pad(a, 14) << pad(b, 14)
                  << pad(faster ? fixed(1 / ratio, ratio > 0.01 ? 1 : 0) + "x faster" : fixed(ratio, 2) + "x", 14);
        if (!target.empty()) std::cout << "   " << target << (ok ? ": met" : ": NOT MET");
        std::cout << "\n";
    };
    line("search, " + count(shown) + " rows (median of " + std::to_string(repeats) + "; peer psql)",
         fixed(gridMed, 0) + " ms", fixed(psqlMed, 0) + " ms", gridMed / psqlMed, "<= 2x", gridMed <= 2 * psqlMed);
    const double memAfterOpen = rowsMem + gridMem;
    line("memory of the rows (peer: psql's text)", fixed(memAfterOpen / 1048576, 1) + " MB",
         fixed(static_cast<double>(textBytes) / 1048576, 1) + " MB", memAfterOpen / static_cast<double>(textBytes),
         "<= 1.5x", memAfterOpen <= 1.5 * static_cast<double>(textBytes));
    std::cout << "  of which the query's column store " << fixed(rowsMem / 1048576, 1) << " MB, the grid's indexes "
              << fixed(gridMem / 1048576, 1) << " MB\n\n";

    // --- keystrokes -------------------------------------------------------------
    auto* editor = grid.findChild<QLineEdit*>(QStringLiteral("filter_judet_destinatar"));
    // The county filter's editor is found by object name; without it the keystroke section cannot
    // run.
    if (!editor) throw std::runtime_error("no filter editor");
    editor->setFocus();
    QApplication::processEvents();
    const QString word = QStringLiteral("bucuresti");
    // One entry per keystroke: the editor's text after the key, the grid's row count and time. The
    // proxy fields are filled later by replaying the same texts.
    struct Key {
        QString text;
        long long rows = 0;
        double gridMs = 0;
        double proxyMs = 0;
        long long proxyRows = 0;
    };
    std::vector<Key> keys;
    // Only the key press and the synchronous repaint are timed. The release is sent afterwards, so
    // any work it triggers falls outside the figure.
    auto press = [&](int key, const QString& text) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        const auto t0 = Clock::now();
        QApplication::sendEvent(editor, &down);
        grid.repaint();
        const double ms = msSince(t0);
        QApplication::sendEvent(editor, &up);
        keys.push_back({editor->text(), grid.filteredRecordCount(), ms, 0, 0});
    };
    // Qt's letter key codes run contiguously from Key_A, so 'b' maps to Key_A + ('B' - 'A') =
    // Key_B. The typed text keeps the lower-case character.
    for (QChar ch : word) press(Qt::Key_A + (ch.toUpper().unicode() - 'A'), QString(ch));
    // One backspace per letter, so the nine deletions end at the empty filter: 18 entries in all.
    for (qsizetype i = 0; i < word.size(); ++i) press(Qt::Key_Backspace, QString());
    // Taken after the word was typed and deleted, so it includes whatever the grid kept for
    // filtering.
    const double memFiltered = static_cast<double>(query.memoryBytes() + grid.memoryBytes());

    // The peer, same keystrokes.
    LogModel model(query);
    // The proxy filters only the county column, case-insensitively, so "b" also matches BRASOV,
    // BIHOR and ALBA.
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setFilterKeyColumn(query.fieldIndex("judet_destinatar"));
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    (void)proxy.rowCount();
    // A fixed-string filter matches the text anywhere in the cell. The empty string at the end
    // lets every row through again.
    for (Key& k : keys) {
        const auto t0 = Clock::now();
        proxy.setFilterFixedString(k.text);
        k.proxyRows = proxy.rowCount();
        k.proxyMs = msSince(t0);
        std::cout << "." << std::flush;
    }
    std::cout << "\n";

    std::cout << "typing and deleting \"bucuresti\" in the judet_destinatar filter:\n";
    std::cout << "  " << pad("filter", 12, true) << pad("rows", 10) << pad("grid ms", 12) << pad("proxy ms", 14)
              << pad("proxy rows", 12) << "\n";
    double worstGrid = 0, worstProxy = 0;
    // Each line compares the grid's count with the proxy's and flags a mismatch, since the two
    // filters should select the same rows.
    for (const Key& k : keys) {
        std::cout << "  " << pad("\"" + k.text.toStdString() + "\"", 12, true) << pad(count(k.rows), 10)
                  << pad(fixed(k.gridMs, 1), 12) << pad(fixed(k.proxyMs, 1), 14) << pad(count(k.proxyRows), 12)
                  << (k.rows == k.proxyRows ? "" : "  (counts differ)") << "\n";
        worstGrid = std::max(worstGrid, k.gridMs);
        worstProxy = std::max(worstProxy, k.proxyMs);
    }
    // Met only if the worst grid keystroke is at most 50 ms and the worst proxy step is at least
    // 20 times slower. faster=true prints the proxy's time over the grid's.
    line("worst keystroke (peer: QSortFilterProxyModel)", fixed(worstGrid, 1) + " ms", fixed(worstProxy, 1) + " ms",
         worstGrid / worstProxy, "grid <= 50 ms and 20x faster",
         worstGrid <= 50 && worstGrid * 20 <= worstProxy, true);
    line("memory with the filter's folded column", fixed(memFiltered / 1048576, 1) + " MB",
         fixed(static_cast<double>(textBytes) / 1048576, 1) + " MB", memFiltered / static_cast<double>(textBytes),
         "<= 1.5x", memFiltered <= 1.5 * static_cast<double>(textBytes));

    // --- sorting ----------------------------------------------------------------
    proxy.setFilterFixedString(QString());
    std::cout << "\n";
    // For each column, the grid sorts ascending then descending, each timed with a repaint; then
    // the proxy does the same without painting. The empty target means these lines print no
    // verdict.
    for (const char* field : {"nume_destinatar", "suma_ramburs"}) {
        // The grid's column index is looked up by name on the grid, while the proxy uses the
        // query's field index; the two orders need not agree.
        const int gc = grid.columnIndex(QString::fromLatin1(field));
        auto t0 = Clock::now();
        grid.sortByColumn(gc, Qt::AscendingOrder);
        grid.repaint();
        const double g1 = msSince(t0);
        t0 = Clock::now();
        grid.sortByColumn(gc, Qt::DescendingOrder);
        grid.repaint();
        const double g2 = msSince(t0);
        t0 = Clock::now();
        proxy.sort(query.fieldIndex(field), Qt::AscendingOrder);
        const double p1 = msSince(t0);
        t0 = Clock::now();
        proxy.sort(query.fieldIndex(field), Qt::DescendingOrder);
        const double p2 = msSince(t0);
        line(std::string("sort ") + field + " ascending", fixed(g1, 0) + " ms", fixed(p1, 0) + " ms", g1 / p1, "", true, true);
        line(std::string("sort ") + field + " descending", fixed(g2, 0) + " ms", fixed(p2, 0) + " ms", g2 / p2, "", true, true);
    }
    // Removed only on a normal finish; an exception thrown earlier leaves the statement file in
    // /tmp.
    std::filesystem::remove(sqlFile);
    // On Linux ru_maxrss is in kilobytes, hence the division by 1024 for megabytes.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::cout << "\npeak resident size of the benchmark process: " << fixed(static_cast<double>(u.ru_maxrss) / 1024, 0)
              << " MB\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Falls back to the offscreen platform unless the caller chose one, so the benchmark runs
    // without a display. Any exception from run is printed and turns into exit status 1.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "bench_grid: " << e.what() << "\n";
        return 1;
    }
}
