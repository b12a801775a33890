#include "collections/export/grid_export.h"

#include <QFrame>
#include <QPushButton>

#include <memory>
#include <vector>

#include "collections/u_fImportIncasariSameday.h"
#include "db/db.h"
#include "grid/data_grid.h"
#include "regional/regional.h"
#include "ui/ui.h"

namespace collections {

namespace {

// A grid column as the table reads it: a field of the query, or the grid's text.
struct Source {
    int gridColumn = -1;
    const db::Column* field = nullptr;   // null: the grid's text
};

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

xlsxwrite::Value valueOf(const grid::DataGrid& g, const Source& s, long record) {
    const auto r = static_cast<size_t>(record);
    if (!s.field) return g.recordText(record, s.gridColumn).toStdString();
    const db::Column& c = *s.field;
    if (c.isNull(r)) return std::monostate{};
    switch (c.kind()) {
    case db::FieldKind::Text:
    case db::FieldKind::LongText: return std::string(c.text(r));
    case db::FieldKind::Double: return c.number(r);
    case db::FieldKind::Integer: return static_cast<double>(c.integer(r));
    case db::FieldKind::Date: return xlsxwrite::Date{c.date(r)};
    case db::FieldKind::DateTime: return xlsxwrite::DateTime{c.dateTime(r)};
    case db::FieldKind::Boolean: return g.recordText(record, s.gridColumn).toStdString();
    }
    return std::monostate{};
}

}  // namespace

xlsxwrite::Table shownRowsTable(const grid::DataGrid& g) {
    xlsxwrite::Table t;
    t.sheetName = "Incasari";
    const db::Query* q = g.query();
    const bool open = q && q->active();
    auto sources = std::make_shared<std::vector<Source>>();
    const double scale = g.logicalDpiX() > 0 ? g.logicalDpiX() / 96.0 : 1.0;
    for (int c : g.visualOrder()) {
        Source s{c, nullptr};
        xlsxwrite::Column col;
        col.caption = g.columnHeader(c).toStdString();
        col.widthPixels = static_cast<uint32_t>(g.columnWidth(c) / scale + 0.5);
        const int fi = open && !g.isComputedColumn(c) ? q->fieldIndex(g.columnField(c).toStdString()) : -1;
        if (fi >= 0) {
            s.field = &q->column(static_cast<size_t>(fi));
            col.kind = kindOf(s.field->kind());
            col.total = s.field->kind() == db::FieldKind::Double;
            if (col.kind == xlsxwrite::Kind::Date || col.kind == xlsxwrite::Kind::DateTime)
                if (const QString f = g.columnDisplayFormat(c); !f.isEmpty()) col.numberFormat = excelFormat(f);
        }
        sources->push_back(s);
        t.columns.push_back(std::move(col));
    }
    const std::vector<uint32_t>& records = g.filteredRecords();
    t.rows = open ? records.size() : 0;
    t.value = [&g, &records, sources](size_t row, size_t column) {
        return valueOf(g, (*sources)[column], static_cast<long>(records[row]));
    };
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
