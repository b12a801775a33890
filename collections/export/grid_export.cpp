#include "collections/export/grid_export.h"

#include <QFrame>
#include <QPushButton>

#include <array>
#include <functional>
#include <string_view>
#include <vector>

#include "collections/u_fImportIncasariSameday.h"
#include "db/db.h"
#include "grid/data_grid.h"
#include "regional/regional.h"
#include "ui/ui.h"

namespace collections {

namespace {

using Cell = std::function<xlsxwrite::Value(size_t row)>;
using Records = std::vector<uint32_t>;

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
    f.replace(QStringLiteral("nn"), QStringLiteral("mm"));
    return f.toStdString();
}

// A value of a field's kind, or none for NULL.
template <class Read>
Cell valueCells(const db::Column* c, const Records* records, Read read) {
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
        std::array<bool, 2> seen{};
        for (uint32_t r : *records) {
            if (c->isNull(r)) continue;
            const size_t b = c->boolean(r) ? 1 : 0;
            if (seen[b]) continue;
            seen[b] = true;
            texts[b] = g.recordText(r, gridColumn).toStdString();
            if (seen[0] && seen[1]) break;
        }
        return valueCells(c, records, [texts](const db::Column& k, size_t r) -> V {
            return std::string_view(texts[k.boolean(r) ? 1 : 0]);
        });
    }
    }
    return {};
}

// The cells of a computed column: its texts as the grid holds them.
Cell computedCells(const grid::ComputedTexts* t, const Records* records) {
    if (!t) return {};
    return [t, records](size_t row) -> xlsxwrite::Value { return std::string_view(t->texts[t->index[(*records)[row]]]); };
}

}  // namespace

xlsxwrite::Table shownRowsTable(const grid::DataGrid& g) {
    xlsxwrite::Table t;
    t.sheetName = "Incasari";
    const db::Query* q = g.query();
    const bool open = q && q->active();
    const Records* records = &g.filteredRecords();
    const double scale = g.logicalDpiX() > 0 ? g.logicalDpiX() / 96.0 : 1.0;
    for (int c : g.visualOrder()) {
        xlsxwrite::Column col;
        col.caption = g.columnHeader(c).toStdString();
        col.widthPixels = static_cast<uint32_t>(g.columnWidth(c) / scale + 0.5);
        const bool computed = g.isComputedColumn(c);
        const int fi = open && !computed ? q->fieldIndex(g.columnField(c).toStdString()) : -1;
        if (computed) {
            col.cell = computedCells(g.computedTexts(c), records);
        } else if (fi >= 0) {
            const db::Column* field = &q->column(static_cast<size_t>(fi));
            col.kind = kindOf(field->kind());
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

void exportShownRows(const grid::DataGrid& g, const std::string& path) {
    xlsxwrite::writeTable(shownRowsTable(g), path, regional::current());
}

void exportShownRowsAsked(const grid::DataGrid& g, QWidget* parent) {
    const auto path = ui::chooseSaveFile(parent, QStringLiteral("incasari_sameday.xlsx"),
                                         QStringLiteral("Excel (*.xlsx)"), QStringLiteral("xlsx"));
    if (!path) return;
    ui::BusyCursor busy;
    exportShownRows(g, path->toStdString());
}

QPushButton* installExportButton(TfImportIncasariSameday& w) {
    auto* b = new QPushButton(QStringLiteral("Export Excel"), w.Panel2);
    b->setObjectName(QStringLiteral("ButtonExportExcel"));
    b->setGeometry(w.cxGrid1->geometry().right() - 94, 46 * w.logicalDpiY() / 96, 95, 25 * w.logicalDpiY() / 96);
    QObject::connect(b, &QPushButton::clicked, &w,
                     ui::handler([&w] { exportShownRowsAsked(*w.cxGrid1, &w); }));
    return b;
}

}  // namespace collections
