/*
 * Builds a workbook table from what a grid shows and writes it to a file. Each visible column gets
 * a closure that reads a cell on demand: it maps a shown-row position to a record index, then
 * reads the query's column store or the grid's computed texts. Those closures hold raw pointers to
 * the grid's filtered records, its query columns and its computed texts. The table is therefore
 * valid only while the grid and query stay unchanged. exportShownRows builds the table and writes
 * it on a worker thread, while the calling thread runs an event loop that reports progress until
 * the worker posts a quit.
 */
#include "collections/export/grid_export.h"

#include <QEventLoop>
#include <QTimer>

#include <array>
#include <atomic>
#include <exception>
#include <functional>
#include <string_view>
#include <thread>
#include <vector>

#include "db/db.h"
#include "grid/data_grid.h"
#include "regional/regional.h"

namespace collections {

namespace {

using Cell = std::function<xlsxwrite::Value(size_t row)>;
using Records = std::vector<uint32_t>;

// Double and Integer both become numbers. Text, LongText and Boolean fall to the default and are
// written as text.
xlsxwrite::Kind kindOf(db::FieldKind k) {
    switch (k) {
    case db::FieldKind::Double:
    case db::FieldKind::Integer: return xlsxwrite::Kind::Number;
    case db::FieldKind::Date: return xlsxwrite::Kind::Date;
    case db::FieldKind::DateTime: return xlsxwrite::Kind::DateTime;
    default: return xlsxwrite::Kind::Text;
    }
}

// A display format of the grid ("yyyy-mm-dd hh:nn:ss") in Excel's codes.
std::string excelFormat(const QString& display) {
    QString f = display.toLower();
    // The grid writes minutes as "nn" where the workbook writes "mm". Lower-casing first means
    // "yyyy-mm-dd hh:nn:ss" becomes "yyyy-mm-dd hh:mm:ss".
    f.replace(QStringLiteral("nn"), QStringLiteral("mm"));
    return f.toStdString();
}

// A value of a field's kind, or none for NULL.
template <class Read>
Cell valueCells(const db::Column* c, const Records* records, Read read) {
    // row counts shown rows, and records turns it into the record index used by the column store.
    // Both c and records are captured by pointer, so they must outlive the closure.
    return [c, records, read](size_t row) -> xlsxwrite::Value {
        const size_t r = (*records)[row];
        if (c->isNull(r)) return std::monostate{};
        return read(*c, r);
    };
}

// The cells of a field, straight from the query's column store; its kind is
// settled here, once for the column.
Cell fieldCells(const grid::DataGrid& g, int gridColumn, const db::Column* c, const Records* records) {
    using V = xlsxwrite::Value;
    switch (c->kind()) {
    case db::FieldKind::Text:
    case db::FieldKind::LongText:   // "" for NULL
        return [c, records](size_t row) -> V { return c->text((*records)[row]); };
    case db::FieldKind::Double:
        return valueCells(c, records, [](const db::Column& k, size_t r) -> V { return k.number(r); });
    case db::FieldKind::Integer:
        return valueCells(c, records,
                          [](const db::Column& k, size_t r) -> V { return static_cast<double>(k.integer(r)); });
    case db::FieldKind::Date:
        return valueCells(c, records, [](const db::Column& k, size_t r) -> V { return xlsxwrite::Date{k.date(r)}; });
    case db::FieldKind::DateTime:
        return valueCells(c, records,
                          [](const db::Column& k, size_t r) -> V { return xlsxwrite::DateTime{k.dateTime(r)}; });
    case db::FieldKind::Boolean: {
        // The grid's two texts, read once.
        std::array<std::string, 2> texts;   // false, true
        // The loop stops once both values have been met. A value held by no shown record keeps an
        // empty text, and no cell of these records asks for it.
        std::array<bool, 2> seen{};
        for (uint32_t r : *records) {
            if (c->isNull(r)) continue;
            const size_t b = c->boolean(r) ? 1 : 0;
            if (seen[b]) continue;
            seen[b] = true;
            // The text is the grid's own for the first record holding the value, so the workbook
            // shows what the grid shows instead of 0 or 1.
            texts[b] = g.recordText(r, gridColumn).toStdString();
            if (seen[0] && seen[1]) break;
        }
        // texts is captured by value, so the string_view returned for each cell points into the
        // closure's own copy.
        return valueCells(c, records, [texts](const db::Column& k, size_t r) -> V {
            return std::string_view(texts[k.boolean(r) ? 1 : 0]);
        });
    }
    }
    // A kind not listed above leaves an empty Cell.
    return {};
}

// The cells of a computed column: its texts as the grid holds them.
Cell computedCells(const grid::ComputedTexts* t, const Records* records) {
    // A column without computed texts gets an empty Cell.
    if (!t) return {};
    // index maps a record to an entry of texts, so records with the same text share one string.
    return [t, records](size_t row) -> xlsxwrite::Value { return std::string_view(t->texts[t->index[(*records)[row]]]); };
}

}  // namespace

xlsxwrite::Table shownRowsTable(const grid::DataGrid& g) {
    xlsxwrite::Table t;
    t.sheetName = "Incasari";
    const db::Query* q = g.query();
    // Without an open query, field columns get no cells and the row count is 0, which leaves only
    // the header row.
    const bool open = q && q->active();
    const Records* records = &g.filteredRecords();
    // Widths are stored at 96 dpi. For example, a 150-pixel column at 144 dpi gives a scale of
    // 1.5, and 150 / 1.5 + 0.5 = 100.5 becomes 100.
    const double scale = g.logicalDpiX() > 0 ? g.logicalDpiX() / 96.0 : 1.0;
    for (int c : g.visualOrder()) {
        xlsxwrite::Column col;
        col.caption = g.columnHeader(c).toStdString();
        col.widthPixels = static_cast<uint32_t>(g.columnWidth(c) / scale + 0.5);
        const bool computed = g.isComputedColumn(c);
        // Computed columns never look up a field. A field the query lacks gives -1, so that column
        // carries only its caption and width.
        const int fi = open && !computed ? q->fieldIndex(g.columnField(c).toStdString()) : -1;
        if (computed) {
            col.cell = computedCells(g.computedTexts(c), records);
        } else if (fi >= 0) {
            const db::Column* field = &q->column(static_cast<size_t>(fi));
            col.kind = kindOf(field->kind());
            // Only Double columns are summed in the total row; Integer columns are numbers but get
            // no total.
            col.total = field->kind() == db::FieldKind::Double;
            if (col.kind == xlsxwrite::Kind::Date || col.kind == xlsxwrite::Kind::DateTime)
                if (const QString f = g.columnDisplayFormat(c); !f.isEmpty()) col.numberFormat = excelFormat(f);
            col.cell = fieldCells(g, c, field, records);
        }
        t.columns.push_back(std::move(col));
    }
    t.rows = open ? records->size() : 0;
    return t;
}

void exportShownRows(const grid::DataGrid& g, const std::string& path, const ExportProgress& progress) {
    // The cells of this table are read on the worker thread while this thread runs the loop, so
    // the grid must not change until the call returns.
    const xlsxwrite::Table table = shownRowsTable(g);
    const regional::Settings settings = regional::current();
    // Atomic because the worker stores the count and the timer reads it on the calling thread.
    std::atomic<size_t> written{0};
    std::exception_ptr failure;
    QEventLoop loop;
    QTimer tick;
    if (progress) {
        progress(0, table.rows);
        // The timer fires only while loop.exec runs, every 100 ms.
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] { progress(written.load(), table.rows); });
        tick.start(100);
    }
    {
        // The jthread joins at the end of this block. That happens after loop.exec returns and
        // before failure is read, so the worker's write to failure is seen and the locals it
        // references are still alive.
        std::jthread writer([&] {
            try {
                xlsxwrite::writeTable(table, path, settings, [&written](size_t rows) { written.store(rows); });
            } catch (...) {
                // The exception is kept so it can be rethrown on the calling thread.
                failure = std::current_exception();
            }
            // Posted: it ends the loop once the loop runs, however soon this comes.
            QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
        });
        // Blocks here, handling events, until the worker's queued quit is delivered.
        loop.exec();
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace collections
