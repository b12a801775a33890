// Shared pieces of the grid tests and the grid and export benchmarks: the
// collections log statement with its declared columns, the grid's columns as
// the collections window lays them out (collections::logGridColumns), the
// grid style sheet of the data module (its own TcxStyleRepository), a
// connection of the account vek to a test database, and LogView, the three
// together over a company database.
#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <string>
#include <vector>

#include "collections/rules/log_statement.h"
#include "grid/data_grid.h"
#include "db/db.h"
#include "grid/grid_style.h"
#include "session/u_dmCon.h"
#include "support/vek_connection.h"

namespace gridtest {

// The log statement of the collections window and its declared columns.
inline const char* const kLogStatement = collections::logStatement().c_str();

inline std::vector<db::FieldDef> logFields() { return collections::logColumns(); }

// The collections grid's columns, as the window adds them.
inline void addLogColumns(grid::DataGrid& g) {
    for (const collections::LogGridColumn& c : collections::logGridColumns())
        g.addColumn(QString::fromLatin1(c.field), QString::fromLatin1(c.header), c.width,
                    QString::fromLatin1(c.format));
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
inline grid::StyleSheet devExpressSheet() { return TcxStyleRepository().GridTableViewStyleSheetDevExpress; }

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
