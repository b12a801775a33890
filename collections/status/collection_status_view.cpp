/*
 * Builds the collection-state display on a data grid. It adds a computed "stare" column of state
 * texts and a row marker that gives each row its state colour and its note as a tooltip. It also
 * adds StatusSummary, a row of checkable buttons showing the count and amount sum per state, plus
 * one button for noted rows. A StatusReader reads each record's state and amount from the grid's
 * query, and countStatus totals them over the records passing every filter except the state
 * column's own. A click sets or clears that column's filter. The grid's viewChanged signal, and
 * each click directly, call refresh, which rewrites the counts and check marks.
 */
#include "collections/status/collection_status_view.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <optional>

#include "db/db.h"
#include "grid/data_grid.h"
#include "regional/regional.h"

namespace collections {

namespace {

QString fromUtf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// fromRgb ignores the top byte of the value, so the colour is always opaque.
QColor colorOf(uint32_t rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb)); }

// A sum in the regional form: grouped, two decimals.
QString amountText(double value) { return QString::fromStdString(regional::formatFixed(value, 2, regional::current())); }

// A 10 by 10 pixel square of one colour serves as a button's icon.
QIcon swatch(uint32_t rgb) {
    QPixmap pm(10, 10);
    pm.fill(colorOf(rgb));
    return QIcon(pm);
}

// Texts of the column "stare": the states' and the noted states', by index.
grid::ComputedTexts statusTexts(const db::Query& query) {
    grid::ComputedTexts out;
    // texts holds every state's text in allStatuses() order. Each record's entry in index points
    // into texts through statusIndex.
    for (const CollectionStatus& s : allStatuses()) out.texts.push_back(statusText(s));
    const StatusReader reader(query);
    out.index.resize(query.recordCount());
    for (size_t r = 0; r < out.index.size(); ++r) out.index[r] = static_cast<uint32_t>(statusIndex(reader.status(r)));
    return out;
}

}  // namespace

// Each record adds to its own state's count and sum. A noted record also adds to the noted totals,
// so it is counted twice: once under its state and once as noted.
StatusCounts countStatus(const StatusReader& reader, const std::vector<uint32_t>& records) {
    StatusCounts c;
    for (uint32_t r : records) {
        const CollectionStatus st = reader.status(r);
        const double amount = reader.amount(r);
        const auto i = static_cast<size_t>(st.state);
        ++c.count[i];
        c.sum[i] += amount;
        if (st.noted) {
            ++c.notedCount;
            c.notedSum += amount;
        }
    }
    return c;
}

StatusSummary::StatusSummary(grid::DataGrid& grid, QWidget* parent) : QWidget(parent), grid_(grid) {
    setObjectName(QStringLiteral("statusSummary"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(6);
    for (size_t i = 0; i < kEntries; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("status_%1").arg(i));
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Indices below kCollectionStates.size() are states with their own colour. The single
        // index past them is the noted entry, which uses kNoteColor.
        b->setIcon(swatch(i < kCollectionStates.size() ? stateColor(kCollectionStates[i]) : kNoteColor));
        b->setToolTip(QStringLiteral("Arata doar randurile \"%1\" (clic din nou: toate)").arg(filterText(i)));
        connect(b, &QToolButton::clicked, this, [this, i] { clicked(i); });
        buttons_[i] = b;
        row->addWidget(b);
    }
    row->addStretch(1);
    // viewChanged keeps the counts current as filters or data change. The direct refresh fills the
    // button texts before any change happens.
    connect(&grid_, &grid::DataGrid::viewChanged, this, &StatusSummary::refresh);
    refresh();
}

QString StatusSummary::filterText(size_t entry) {
    return entry < kCollectionStates.size() ? fromUtf8(stateText(kCollectionStates[entry]))
                                            : fromUtf8(kNoteSuffix.substr(2));   // "cu nota"
}

void StatusSummary::refresh() {
    const int column = grid_.columnIndex(QString::fromLatin1(kStatusField));
    counts_ = {};
    const db::Query* q = grid_.query();
    // With no "stare" column, no query or an inactive query, counts_ stays zeroed, so every button
    // shows 0 and a zero sum.
    if (column >= 0 && q && q->active())
        counts_ = countStatus(StatusReader(*q), grid_.recordsPassingFiltersExcept(column));
    const QString filter = grid_.columnFilter(column);
    for (size_t i = 0; i < kEntries; ++i) {
        const bool state = i < kCollectionStates.size();
        const QString name = state ? filterText(i) : fromUtf8(kNoteText);
        const long long n = state ? counts_.count[i] : counts_.notedCount;
        const double sum = state ? counts_.sum[i] : counts_.notedSum;
        buttons_[i]->setText(QStringLiteral("%1: %2 / %3").arg(name).arg(n).arg(amountText(sum)));
        // An entry is checked only when the state filter equals its filter text, ignoring case. An
        // empty filter leaves all entries unchecked.
        buttons_[i]->setChecked(!filter.isEmpty() && filter.compare(filterText(i), Qt::CaseInsensitive) == 0);
    }
}

void StatusSummary::showNoted() {
    grid_.setColumnFilter(QString::fromLatin1(kStatusField), filterText(kNotedEntry));
    refresh();
}

void StatusSummary::clicked(size_t entry) {
    const QString field = QString::fromLatin1(kStatusField);
    const QString text = filterText(entry);
    // Clicking the entry already chosen clears the filter, and any other click replaces it, so at
    // most one entry is ever chosen.
    const bool chosen = grid_.columnFilter(grid_.columnIndex(field)).compare(text, Qt::CaseInsensitive) == 0;
    grid_.setColumnFilter(field, chosen ? QString() : text);
    refresh();
}

StatusSummary* installCollectionStatus(grid::DataGrid& grid) {
    const QString field = QString::fromLatin1(kStatusField);
    grid.addComputedColumn(field, QString(), 140, statusTexts);
    // The marker reads the state afresh each time a record is asked about. A missing or inactive
    // query, or a negative record, gives an empty mark.
    grid.setRowMarker([&grid](long record) -> grid::DataGrid::RowMark {
        const db::Query* q = grid.query();
        if (!q || !q->active() || record < 0) return {};
        const StatusReader reader(*q);
        const auto r = static_cast<size_t>(record);
        const db::Column& note = q->column("err_ins_vek");
        // A NULL note gives an empty tooltip.
        return {colorOf(statusColor(reader.status(r))), note.isNull(r) ? QString() : fromUtf8(note.text(r))};
    });
    // As the grid's child, the summary is deleted with the grid.
    auto* summary = new StatusSummary(grid, &grid);
    // Above the group-by box, inside the grid's frame: the grid keeps its place.
    if (auto* box = qobject_cast<QBoxLayout*>(grid.layout())) box->insertWidget(0, summary);
    return summary;
}

}  // namespace collections
