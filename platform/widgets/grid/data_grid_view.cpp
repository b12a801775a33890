// grid::DataGrid's view of the rows: the filter, the sort and the grouping.
// Each keeps the focus on the record it stood on, when that stays shown.
#include <QLineEdit>
#include <QStringList>

#include <algorithm>

#include "grid/data_grid.h"
#include "grid/internal/grid_core.h"
#include "grid/internal/grid_model.h"
#include "grid/internal/grid_parts.h"

namespace grid {

namespace {

// Converts with the string's explicit length, so the text is not cut at an embedded NUL and needs
// no terminator.
QString fromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Any order other than Qt::DescendingOrder maps to ascending.
SortOrder toOrder(Qt::SortOrder o) {
    return o == Qt::DescendingOrder ? SortOrder::Descending : SortOrder::Ascending;
}

}  // namespace

// Out-of-range columns are ignored. The editor is synced first; setText does not emit textEdited,
// so the filter row's handler does not run and the condition is applied once, by filterEdited.
void DataGrid::setColumnFilter(int column, const QString& text) {
    if (column < 0 || column >= columnCount()) return;
    QLineEdit* ed = d->filterRow_->editor(column);
    if (ed && ed->text() != text) ed->setText(text);
    d->filterEdited(column, text);
}

// An unknown field gives -1 from columnIndex, which the range check then ignores.
void DataGrid::setColumnFilter(const QString& fieldName, const QString& text) {
    setColumnFilter(columnIndex(fieldName), text);
}

QString DataGrid::columnFilter(int column) const {
    if (column < 0 || column >= columnCount()) return {};
    return fromUtf8(d->engine_.filterText(static_cast<size_t>(column)));
}

void DataGrid::clearFilters() {
    for (int c = 0; c < columnCount(); ++c)
        if (QLineEdit* ed = d->filterRow_->editor(c); ed && !ed->text().isEmpty()) ed->clear();
    // The anchor is taken before the engine drops the filters, so the focus can go back to the
    // record it stood on.
    const long anchor = d->anchorRecord();
    // When the engine reports no change, only the filter box is refreshed and no signals are
    // emitted.
    if (!d->engine_.clearFilters()) {
        d->filterBox_->refresh();
        return;
    }
    d->refocus(anchor);
    d->updateSums();
    d->updateParts();
    emit filterChanged();
    emit viewChanged();
}

QString DataGrid::filterDescription() const {
    // Walks the columns in shown order, so conditions are listed left to right, e.g. Nume contine
    // "ab" si Oras contine "x".
    QStringList parts;
    for (int c : d->visual_) {
        const QString text = columnFilter(c);
        if (text.isEmpty()) continue;
        parts << d->headerText(c) + QStringLiteral(" contine \"") + text + QStringLiteral("\"");
    }
    return parts.join(QStringLiteral(" si "));
}

void DataGrid::sortByColumn(int column, Qt::SortOrder order) {
    if (column < 0 || column >= columnCount()) return;
    // The anchor is read before the engine reorders, and refocusAfterReorder then puts the focus
    // back on that record.
    const long anchor = d->anchorRecord();
    d->engine_.setSort(static_cast<size_t>(column), toOrder(order));
    d->refocusAfterReorder(anchor);
}

void DataGrid::clearSort() {
    const long anchor = d->anchorRecord();
    d->engine_.setSort(std::nullopt, SortOrder::Ascending);
    d->refocusAfterReorder(anchor);
}

int DataGrid::sortColumn() const {
    const auto sc = d->engine_.sortColumn();
    return sc ? static_cast<int>(*sc) : -1;
}

Qt::SortOrder DataGrid::sortOrder() const {
    return d->engine_.sortOrder() == SortOrder::Descending ? Qt::DescendingOrder : Qt::AscendingOrder;
}

void DataGrid::groupByColumn(int column, Qt::SortOrder order) {
    if (column < 0 || column >= columnCount()) return;
    auto levels = d->engine_.grouping();
    bool found = false;
    // An already grouped column keeps its level and only takes the new order; a new one is
    // appended as the innermost level.
    for (auto& l : levels)
        if (static_cast<int>(l.column) == column) {
            l.order = toOrder(order);
            found = true;
        }
    if (!found) levels.push_back({static_cast<size_t>(column), toOrder(order)});
    // The grouped column leaves the headers, so a focus on it moves to the first other shown
    // column.
    if (column == d->focusedCol_) {
        for (const auto& g : d->shownColumns())
            if (g.column != column) {
                d->focusedCol_ = g.column;
                break;
            }
    }
    const long anchor = d->anchorRecord();
    d->engine_.setGrouping(std::move(levels));
    d->refocusAfterReorder(anchor);
}

void DataGrid::ungroupColumn(int column) {
    // Removing a column that is not grouped leaves the levels unchanged, but they are still passed
    // to the engine and the focus re-anchored.
    auto levels = d->engine_.grouping();
    std::erase_if(levels, [column](const auto& l) { return static_cast<int>(l.column) == column; });
    const long anchor = d->anchorRecord();
    d->engine_.setGrouping(std::move(levels));
    d->refocusAfterReorder(anchor);
}

void DataGrid::ungroup() {
    const long anchor = d->anchorRecord();
    d->engine_.setGrouping({});
    d->refocusAfterReorder(anchor);
}

QList<int> DataGrid::groupColumns() const {
    QList<int> out;
    for (const auto& l : d->engine_.grouping()) out.push_back(static_cast<int>(l.column));
    return out;
}

void DataGrid::expandAll() {
    const long anchor = d->anchorRecord();
    d->engine_.setAllExpanded(true);
    d->refocusAfterReorder(anchor);
}

void DataGrid::collapseAll() {
    const long anchor = d->anchorRecord();
    d->engine_.setAllExpanded(false);
    d->refocusAfterReorder(anchor);
}

void DataGrid::setGroupExpanded(int viewRow, bool expanded) {
    if (!isGroupRow(viewRow)) return;
    // Masking off the group flag leaves the group's index among the engine's groups.
    const uint32_t g = d->engine_.viewEntry(static_cast<size_t>(viewRow)) & ~Engine::kGroupFlag;
    const bool focusedHere = viewRow == d->focusedRow_;
    const long anchor = d->anchorRecord();
    d->engine_.setExpanded(g, expanded);
    // Expanding or collapsing changes the row count, so the model is reset before any row index is
    // used.
    d->model_->reset();
    if (focusedHere) {
        // The group row keeps the focus.
        for (size_t r = 0; r < d->engine_.viewRowCount(); ++r)
            if (d->engine_.viewEntry(r) == (Engine::kGroupFlag | g)) {
                // The row index is cleared before setFocus, as the group may now sit at a
                // different view row.
                d->focusedRow_ = -1;
                d->setFocus(static_cast<int>(r), false);
                break;
            }
    } else {
        d->focusedRow_ = -1;
        // The anchor record's new visible position is mapped to a row without expanding its group;
        // a hidden or absent anchor falls back to row 0.
        const auto idx = anchor >= 0 ? d->engine_.visibleIndexOf(static_cast<uint32_t>(anchor)) : std::nullopt;
        d->setFocus(idx ? d->rowWithoutExpanding(*idx) : 0, false);
    }
    d->updateParts();
    emit viewChanged();
}

}  // namespace grid
