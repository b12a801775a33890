// The data grid's core: the query it shows and its events, the reload of the
// rows, the focus (the focused row follows the query's current record and the
// query follows the focus), incremental search, and what the parts start.
#include <QScrollBar>

#include <algorithm>

#include "grid/internal/grid_core.h"
#include "grid/internal/grid_model.h"
#include "grid/internal/grid_parts.h"

namespace grid {

GridCore::GridCore(DataGrid* owner) : q_(owner) {}

// A listener id of 0 means that no listener is registered.
GridCore::~GridCore() {
    if (query_ && listener_ != 0) query_->removeListener(listener_);
}

QString GridCore::headerText(int column) const {
    const Col& c = cols_[static_cast<size_t>(column)];
    // An empty header falls back to the field name.
    return c.header.isEmpty() ? c.field : c.header;
}

// Returns visual_.size() for a column that is not in visual_. For example, with visual_ {2,0,1},
// column 0 gives 1 and column 5 gives 3.
int GridCore::visualPosition(int column) const {
    const auto it = std::find(visual_.begin(), visual_.end(), column);
    return static_cast<int>(it - visual_.begin());
}

// The old listener is removed first, so the previous query's events stop reaching this core. The
// reload runs even for a null query, which empties the rows.
void GridCore::attach(db::Query* qy) {
    if (query_ && listener_ != 0) query_->removeListener(listener_);
    listener_ = 0;
    query_ = qy;
    if (query_) listener_ = query_->addListener([this](db::Query::Event e) { onQueryEvent(e); });
    reloadRows();
}

void GridCore::onQueryEvent(db::Query::Event e) {
    switch (e) {
    case db::Query::Event::Opened:
    case db::Query::Event::Refreshed:
    case db::Query::Event::Closed: reloadRows(); break;
    // The query moved on its own, so the focus follows it without moving the query back (moveQuery
    // false).
    case db::Query::Event::CurrentChanged:
        // syncing_ is set only while setFocus itself moves the query.
        if (syncing_ || !query_) return;
        // During a refresh the rows may already be new while the grid still
        // indexes the old ones; the Refreshed event that follows reloads.
        if (query_->recordCount() != engine_.recordCount()) return;
        focusRecord(query_->recNo(), false);
        break;
    }
}

// Keeps the query's current record focused when a filter lets it through, expanding its groups if
// needed. Otherwise the first visible record is focused and the query moves to it; with no visible
// record there is no focus.
void GridCore::reloadRows() {
    engine_.reload(query_);
    incSearch_.clear();
    const long current = query_ && query_->active() ? query_->recNo() : -1;
    // focusedRow_ is reset before the model reset, so setFocus sees an old row of -1 and never
    // signals a row index from the old rows.
    focusedRow_ = -1;
    model_->reset();
    std::optional<size_t> idx;
    if (current >= 0) idx = engine_.visibleIndexOf(static_cast<uint32_t>(current));
    if (idx) {
        setFocus(static_cast<int>(engine_.revealVisible(*idx)), false);
    } else if (!engine_.visible().empty()) {
        setFocus(static_cast<int>(engine_.revealVisible(0)), true);
    } else {
        setFocus(-1, false);
    }
    updateSums();
    updateParts();
    emit q_->viewChanged();
}

// The view row that shows a visible record without expanding anything: the
// record's row when its groups are open, else the outermost closed group's row.
int GridCore::rowWithoutExpanding(size_t index) const {
    // Walks the group tree from the outermost level. It steps into the expanded group that holds
    // the index and stops at the first collapsed one, whose flagged entry becomes the target. At
    // the innermost level it keeps the record's own index. Groups that do not hold the index are
    // skipped whole through g.end.
    if (!engine_.grouped()) return static_cast<int>(index);
    const auto& groups = engine_.groups();
    uint32_t target = static_cast<uint32_t>(index);
    size_t i = 0;
    while (i < groups.size()) {
        const auto& g = groups[i];
        if (index >= g.first && index < static_cast<size_t>(g.first) + g.count) {
            if (!g.expanded) {
                target = Engine::kGroupFlag | static_cast<uint32_t>(i);
                break;
            }
            if (g.level + 1 == engine_.grouping().size()) break;
            ++i;
        } else {
            i = g.end;
        }
    }
    // A linear search over the view rows for the target entry. If nothing is found, it falls back
    // to row 0, or to -1 when there are no rows.
    for (size_t r = 0; r < engine_.viewRowCount(); ++r)
        if (engine_.viewEntry(r) == target) return static_cast<int>(r);
    return engine_.viewRowCount() > 0 ? 0 : -1;
}

// On a group row, the anchor is the first visible record of that group.
long GridCore::anchorRecord() const {
    if (focusedRow_ < 0 || static_cast<size_t>(focusedRow_) >= engine_.viewRowCount()) return -1;
    const uint32_t e = engine_.viewEntry(static_cast<size_t>(focusedRow_));
    if ((e & Engine::kGroupFlag) != 0) {
        const auto& g = engine_.groups()[e & ~Engine::kGroupFlag];
        return static_cast<long>(engine_.visible()[g.first]);
    }
    return static_cast<long>(engine_.visible()[e]);
}

// Unlike reloadRows, this never expands groups. A record that sits inside a collapsed group
// focuses that group's row, and the query is moved to match.
void GridCore::refocus(long anchor) {
    focusedRow_ = -1;
    model_->reset();
    const auto idx = anchor >= 0 ? engine_.visibleIndexOf(static_cast<uint32_t>(anchor)) : std::nullopt;
    if (idx)
        setFocus(rowWithoutExpanding(*idx), true);
    else if (!engine_.visible().empty())
        setFocus(rowWithoutExpanding(0), true);
    else
        setFocus(-1, false);
}

void GridCore::refocusAfterReorder(long anchor) {
    incSearch_.clear();
    refocus(anchor);
    updateParts();
    emit q_->viewChanged();
}

// Clamps into range. With 5 rows, 9 becomes 4 and -3 becomes 0; with 0 rows, any value becomes -1.
void GridCore::setFocus(int viewRow, bool moveQuery) {
    const int count = static_cast<int>(engine_.viewRowCount());
    if (viewRow >= count) viewRow = count - 1;
    if (viewRow < 0) viewRow = count > 0 ? 0 : -1;
    const int old = focusedRow_;
    focusedRow_ = viewRow;
    if (old != viewRow) incSearch_.clear();
    const long record = viewRow >= 0 ? engine_.recordAt(static_cast<size_t>(viewRow)) : -1;
    // A group row has record -1, so it never moves the query.
    if (record >= 0 && moveQuery && query_ && query_->recNo() != record) {
        // The query's CurrentChanged comes back here: it is ours, not news.
        struct Syncing {
            bool& flag;
            explicit Syncing(bool& f) : flag(f) { flag = true; }
            ~Syncing() { flag = false; }
        } guard(syncing_);
        query_->setRecNo(record);
    }
    if (viewRow >= 0) ensureVisible(viewRow);
    // The old row is repainted only if it still exists in the current rows.
    if (old >= 0 && old < count) model_->rowChanged(old);
    if (viewRow >= 0) model_->rowChanged(viewRow);
    if (area_) area_->viewport()->update();
    if (nav_) nav_->refresh();
    if (old != viewRow) emit q_->focusedRowChanged(viewRow);
    // Fires on any change of record, including a change to -1 when a group row takes the focus.
    if (record != lastRecord_) {
        lastRecord_ = record;
        emit q_->focusedRecordChanged(record);
    }
}

void GridCore::focusRecord(long record, bool moveQuery) {
    // A record that the filters hide, or a negative one, leaves the focus as it is.
    if (record < 0) return;
    const auto idx = engine_.visibleIndexOf(static_cast<uint32_t>(record));
    if (!idx) return;
    const size_t before = engine_.viewRowCount();
    const int row = static_cast<int>(engine_.revealVisible(*idx));
    // Revealing a record can expand groups. A change in the row count then needs a model reset
    // before the focus is set.
    if (engine_.viewRowCount() != before) {
        model_->reset();
        updateParts();
    }
    setFocus(row, moveQuery);
}

bool GridCore::focusVisibleIndex(size_t index) {
    if (index >= engine_.visible().size()) return false;
    // Walking row by row: the neighbour of the focused row, when it is shown.
    const auto target = static_cast<uint32_t>(index);
    const int count = static_cast<int>(engine_.viewRowCount());
    // Fast path for stepping to a neighbouring row. A record row's entry equals its visible index,
    // while a group row's entry carries kGroupFlag, so only a record row can match.
    for (int r : {focusedRow_ + 1, focusedRow_ - 1, focusedRow_}) {
        if (focusedRow_ >= 0 && r >= 0 && r < count && engine_.viewEntry(static_cast<size_t>(r)) == target) {
            setFocus(r, true);
            return true;
        }
    }
    const size_t before = engine_.viewRowCount();
    const int row = static_cast<int>(engine_.revealVisible(index));
    if (engine_.viewRowCount() != before) {
        model_->reset();
        updateParts();
    }
    setFocus(row, true);
    return true;
}

long GridCore::dataIndexOfFocus() const {
    if (focusedRow_ < 0 || static_cast<size_t>(focusedRow_) >= engine_.viewRowCount()) return -1;
    const uint32_t e = engine_.viewEntry(static_cast<size_t>(focusedRow_));
    // A group row has no data index.
    if ((e & Engine::kGroupFlag) != 0) return -1;
    return static_cast<long>(e);
}

void GridCore::ensureVisible(int viewRow) {
    if (!area_) return;
    QScrollBar* sb = area_->verticalScrollBar();
    area_->updateScrollBars();
    const int page = pageRows();
    // Scrolls just far enough to bring the row into the page. For example, with value 10, 20 rows
    // per page and row 35, the value becomes 16.
    if (viewRow < sb->value())
        sb->setValue(viewRow);
    else if (viewRow >= sb->value() + page)
        sb->setValue(viewRow - page + 1);
}

void GridCore::updateSums() {
    // Columns without sum keep 0.
    sums_.assign(cols_.size(), 0.0);
    for (size_t c = 0; c < cols_.size(); ++c)
        if (cols_[c].sum) sums_[c] = engine_.visibleSum(c);
}

void GridCore::updateParts() {
    // Once area_ exists, every part is expected to exist as well.
    if (!area_) return;
    layoutParts();
    area_->updateScrollBars();
    header_->update();
    filterRow_->layoutEditors();
    filterRow_->update();
    footer_->update();
    filterBox_->refresh();
    nav_->refresh();
    if (groupBox_->sizeHint().height() != groupBox_->height()) groupBox_->updateGeometry();
    groupBox_->update();
    area_->viewport()->update();
}

void GridCore::layoutParts() {
    if (!area_) return;
    // The header and the filter row sit in the top margin above the viewport, and the footer sits
    // in the bottom margin below it.
    const int hh = headerHeight(), fh = filterRowHeight(), foot = footerHeight();
    area_->setMargins(hh + fh, foot);
    const QRect vp = area_->viewport()->geometry();
    header_->setGeometry(vp.left(), vp.top() - hh - fh, vp.width(), hh);
    filterRow_->setGeometry(vp.left(), vp.top() - fh, vp.width(), fh);
    footer_->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), foot);
    filterRow_->layoutEditors();
}

void GridCore::columnsScrolled() {
    header_->update();
    filterRow_->layoutEditors();
    footer_->update();
}

void GridCore::filterEdited(int column, const QString& text) {
    if (column < 0 || static_cast<size_t>(column) >= cols_.size()) return;
    // The anchor is taken before the filter changes, so the same record keeps the focus if it
    // still passes.
    const long anchor = anchorRecord();
    // A false result leaves the rows untouched, so only the filter box is refreshed.
    if (!engine_.setFilter(static_cast<size_t>(column), text.toStdString())) {
        filterBox_->refresh();
        return;
    }
    incSearch_.clear();
    refocus(anchor);
    updateSums();
    updateParts();
    emit q_->filterChanged();
    emit q_->viewChanged();
}

void GridCore::toggleSort(int column, bool clear) {
    if (clear) {
        q_->clearSort();
        return;
    }
    const auto sc = engine_.sortColumn();
    // Clicking the current sort column flips its order; any other column sorts ascending.
    if (sc && static_cast<int>(*sc) == column)
        q_->sortByColumn(column, engine_.sortOrder() == SortOrder::Ascending ? Qt::DescendingOrder
                                                                            : Qt::AscendingOrder);
    else
        q_->sortByColumn(column, Qt::AscendingOrder);
}

void GridCore::incSearchKey(const QString& text) {
    if (engine_.visible().empty() || focusedCol_ < 0 || !isShown(focusedCol_)) return;
    const QString candidate = incSearch_ + text;
    // For a record row, dataIndexOfFocus is the visible index, so the search starts at the focused
    // record. From a group row it starts at 0.
    long start = dataIndexOfFocus();
    if (start < 0) start = 0;
    const auto found = engine_.findPrefix(static_cast<size_t>(focusedCol_), candidate.toStdString(),
                                         static_cast<size_t>(start));
    if (!found) return;   // a key that matches nothing is dropped
    // Moving the focus clears incSearch_ whenever the row changes, so the new prefix is stored
    // only afterwards.
    focusVisibleIndex(*found);
    incSearch_ = candidate;
    model_->rowChanged(focusedRow_);
    area_->viewport()->update();
}

bool GridCore::shortenIncSearch() {
    if (incSearch_.isEmpty()) return false;
    // Only the typed text is shortened; the focus stays where the longer prefix put it.
    incSearch_.chop(1);
    model_->rowChanged(focusedRow_);
    area_->viewport()->update();
    return true;
}

bool GridCore::endIncSearch() {
    if (incSearch_.isEmpty()) return false;
    incSearch_.clear();
    model_->rowChanged(focusedRow_);
    area_->viewport()->update();
    return true;
}

void GridCore::focusColumn(int column) {
    if (column < 0 || column == focusedCol_) return;
    focusedCol_ = column;
    incSearch_.clear();
    if (focusedRow_ >= 0) model_->rowChanged(focusedRow_);
}

void GridCore::enterRowsAt(int column) {
    // Sets the column directly, without clearing incSearch_ as focusColumn does.
    focusedCol_ = column;
    area_->setFocus(Qt::OtherFocusReason);
}

void GridCore::nextCell() {
    const auto shown = shownColumns();
    if (shown.empty()) return;
    size_t pos = 0;
    while (pos < shown.size() && shown[pos].column != focusedCol_) ++pos;
    if (pos + 1 < shown.size()) {
        focusedCol_ = shown[pos + 1].column;
        incSearch_.clear();
        if (focusedRow_ >= 0) model_->rowChanged(focusedRow_);
    } else {
        focusedCol_ = shown.front().column;
        // Wrapping past the last column moves on to the next row, but never beyond the last row.
        if (focusedRow_ + 1 < static_cast<int>(engine_.viewRowCount())) setFocus(focusedRow_ + 1, true);
    }
    // Keep the focused cell in sight.
    for (const Geo& g : shownColumns()) {
        if (g.column != focusedCol_) continue;
        QScrollBar* sb = area_->horizontalScrollBar();
        const int avail = area_->viewport()->width() - indicatorWidth();
        // Aligns the cell's left edge, or scrolls until its right edge fits without hiding its
        // left edge. For example, x 300, width 100, value 0 and room 350 give min(300, 50), which
        // is 50.
        if (g.x < sb->value())
            sb->setValue(g.x);
        else if (g.x + g.width > sb->value() + avail)
            sb->setValue(std::min(g.x, g.x + g.width - avail));
    }
    area_->viewport()->update();
}

QString GridCore::infoTextAt(const QString& position) const {
    // The total is the filtered count, not the query's record count.
    return QStringLiteral("Inregistrarea ") + position + QStringLiteral(" din ") +
           QString::number(q_->filteredRecordCount());
}

int GridCore::countColumn() const {
    // The first shown column that has no sum, in visual order, or -1 if there is none.
    for (const auto& g : shownColumns())
        if (!cols_[static_cast<size_t>(g.column)].sum) return g.column;
    return -1;
}

}  // namespace grid
