// Shared pieces of the grid tests and the grid and export benchmarks: the
// collections log statement with its 23 declared columns, the grid's columns
// as the collections window lays them out, the grid style sheet of the data
// module, a connection of the account vek to a test database, and LogView,
// the three together over a company database.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <chrono>
#include <string>
#include <vector>

#include "collections/rules/log_statement.h"
#include "grid/data_grid.h"
#include "db/db.h"
#include "grid/grid_style.h"
#include "support/vek_connection.h"

namespace gridtest {

// The log statement of the collections window and its declared columns.
inline const char* const kLogStatement = collections::logStatement().c_str();

inline std::vector<db::FieldDef> logFields() { return collections::logColumns(); }

// The collections grid's columns: field, header ("" shows the field), width.
struct ColumnSpec {
    const char* field;
    const char* header;
    int width;
};
inline const std::vector<ColumnSpec>& logColumns() {
    static const std::vector<ColumnSpec> cols = {
        {"data_awb", "dataAWB", 70},        {"awb", "", 110},
        {"data_colectare_ramburs", "dataRamburs", 82},
        {"nume_destinatar", "", 110},       {"referinta_client", "", 110},
        {"suma_ramburs", "", 87},           {"err_ins_vek", "", 110},
        {"data_ch", "", 70},                {"tip_ch", "", 50},
        {"nr_ch", "", 100},                 {"val_mon_ch", "", 74},
        {"moneda_ch", "", 71},              {"partener", "", 219},
        {"data_fact", "", 70},              {"tip_fact", "", 50},
        {"nr_fact", "", 100},               {"judet_destinatar", "", 110},
        {"oras_destinatar", "", 110},       {"adresa_destinatar", "", 110},
        {"adresa_ridicare", "", 110},       {"numar_colete_livrate", "", 110},
        {"nume_fisier", "", 86},            {"data_log", "", 110}};
    return cols;
}

inline void addLogColumns(grid::DataGrid& g) {
    for (const auto& c : logColumns())
        g.addColumn(QString::fromLatin1(c.field), QString::fromLatin1(c.header), c.width,
                    QString::fromLatin1(std::string_view(c.field) == "data_log" ? "yyyy-mm-dd hh:nn:ss" : ""));
}

// The awb of every data row the grid shows, top to bottom (group rows
// skipped).
inline QStringList shownAwbs(const grid::DataGrid& g) {
    QStringList out;
    const int awb = g.columnIndex(QStringLiteral("awb"));
    for (int r = 0; r < g.viewRowCount(); ++r)
        if (!g.isGroupRow(r)) out << g.cellText(r, awb);
    return out;
}

// The data module's grid style sheet.
inline grid::StyleSheet devExpressSheet() {
    auto style = [](const char* name, std::optional<QColor> bg, std::optional<QColor> text,
                    std::optional<QFont> font = std::nullopt) {
        grid::Style s;
        s.name = QString::fromLatin1(name);
        s.background = bg;
        s.textColor = text;
        s.font = font;
        return s;
    };
    auto msSans = [](bool bold) {
        QFont f(QStringLiteral("MS Sans Serif"));
        f.setPixelSize(11);
        f.setBold(bold);
        return f;
    };
    const QColor black(Qt::black), white(Qt::white), navy(0x00, 0x00, 0x80);
    grid::StyleSheet sh;
    sh.name = QStringLiteral("GridTableViewStyleSheetDevExpress");
    sh.caption = QStringLiteral("DevExpress");
    sh.background = style("cxStyle1", QColor(0xFF, 0xFB, 0xF0), std::nullopt);
    sh.content = style("cxStyle2", QColor(0xD9, 0xEA, 0xF7), black, msSans(false));
    sh.contentEven = style("cxStyle3", QColor(0xD9, 0xEA, 0xF7), black);
    sh.contentOdd = style("cxStyle4", QColor(0xEA, 0xF3, 0xFB), black);
    sh.filterBox = style("cxStyle5", QColor(0xFF, 0xFF, 0xE1), black);
    sh.footer = style("cxStyle6", QColor(0xFF, 0xFF, 0xE1), navy, msSans(true));
    sh.group = style("cxStyle7", QColor(0xF1, 0xEF, 0xE2), std::nullopt);
    sh.groupByBox = style("cxStyle8", QColor(0xFE, 0xD5, 0x47), black);
    sh.header = style("cxStyle9", QColor(0x31, 0x6A, 0xC5), white, msSans(true));
    sh.inactive = style("cxStyle10", QColor(0xA4, 0xC4, 0xEB), std::nullopt);
    sh.incSearch = style("cxStyle11", QColor(0xFE, 0xD5, 0x47), black);
    sh.indicator = style("cxStyle12", QColor(0xA4, 0xC4, 0xEB), std::nullopt);
    sh.preview = style("cxStyle13", QColor(0xFF, 0xFF, 0xE1), navy, msSans(true));
    sh.selection = style("cxStyle14", QColor(0x31, 0x6A, 0xC5), white);
    return sh;
}

// The account vek's connection to a database of the SSL test cluster.
inline void configureVek(db::Connection& c, const std::string& database) {
    testvek::pointAt(c, database, db::SslMode::Prefer);
    c.setDisconnectedMode(true);
}

// The collections window's log over a company database: vek's connection,
// the log query as the window declares it with its start date set, and a
// grid with the window's columns. The grid is not yet over the query: a test
// adds its own columns, style and sums first, then calls attach().
struct LogView {
    LogView(const std::string& database, std::chrono::year_month_day start)
        : query("dsLogSamedayIncasari", configured(conn, database), kLogStatement, logFields(),
                std::vector<std::string>{"data_awb", "awb"}) {
        query.params().setKind("pDataIncep", db::ParamKind::Date);
        query.paramByName("pDataIncep").setDate(start);
        addLogColumns(grid);
    }
    LogView(const LogView&) = delete;
    LogView& operator=(const LogView&) = delete;

    // The grid over the query, at the size it has in the window.
    void attach() {
        grid.setQuery(&query);
        grid.resize(1218, 343);
    }

    db::Connection conn{"conVek"};
    db::Query query;
    grid::DataGrid grid;

private:
    static db::Connection& configured(db::Connection& c, const std::string& database) {
        configureVek(c, database);
        return c;
    }
};

}  // namespace gridtest
