// grid::DataGrid: the widget and its parts, the columns, the footer, the
// preview line, the rows as shown and the focus. The filter, the sort and
// the grouping are in data_grid_view.cpp; computed columns and row marks in
// grid_computed.cpp.
#include "grid/data_grid.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QVBoxLayout>

#include <algorithm>

#include "grid/internal/grid_core.h"
#include "grid/internal/grid_model.h"
#include "grid/internal/grid_parts.h"
#include "regional/regional.h"

namespace grid {

// scale_ is the logical DPI over 96, so a grid at 144 DPI has 1.5. The header, filter row and
// footer are children of the grid area, while the group box, area, filter box and navigator are
// stacked in the layout.
DataGrid::DataGrid(QWidget* parent) : QWidget(parent), d(std::make_unique<GridCore>(this)) {
    d->scale_ = logicalDpiY() / 96.0;
    d->model_ = new GridModel(d.get(), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    d->groupBox_ = new GroupByBox(d.get(), this);
    d->area_ = new GridArea(d.get(), this);
    d->header_ = new HeaderBar(d.get(), d->area_);
    d->filterRow_ = new FilterRow(d.get(), d->area_);
    d->footer_ = new FooterBar(d.get(), d->area_);
    d->filterBox_ = new FilterBox(d.get(), this);
    d->nav_ = new NavigatorBar(d.get(), this);
    layout->addWidget(d->groupBox_);
    layout->addWidget(d->area_, 1);
    layout->addWidget(d->filterBox_);
    layout->addWidget(d->nav_);
    setFocusProxy(d->area_);
    // Tracks whether focus is anywhere inside the grid. Only on a change is the focused row
    // refreshed and the viewport repainted, so the focused row can look different in a focused and
    // an unfocused grid.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        const bool focused = now && (now == this || isAncestorOf(now));
        if (focused == d->hasFocus_) return;
        d->hasFocus_ = focused;
        d->model_->rowChanged(d->focusedRow_);
        d->area_->viewport()->update();
    });
    d->updateParts();
}

DataGrid::~DataGrid() {
    // The focus connection and the query listener go first, so neither calls into a grid that is
    // being torn down.
    disconnect(qApp, nullptr, this, nullptr);
    if (d->query_ && d->listener_ != 0) d->query_->removeListener(d->listener_);
    d->query_ = nullptr;
    d->listener_ = 0;
    // The parts reach the core; they go before it does.
    const auto parts = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* w : parts) delete w;
    // changeEvent returns early once area_ is null.
    d->area_ = nullptr;
}

void DataGrid::setQuery(db::Query* query) { d->attach(query); }

db::Query* DataGrid::query() const { return d->query_; }

// The engine, cols_, visual_ and sums_ grow in step, so all are indexed by the engine's column
// index. The display format also sets the number format. A width of 0 or less means 100 at 96 DPI,
// kept in width96; width is the scaled screen size. The new column is appended at the end of the
// visual order, and with a query attached the rows are reloaded so it gets values.
int DataGrid::addColumn(const QString& fieldName, const QString& header, int width,
                        const QString& displayFormat) {
    EngineColumn ec;
    ec.field = fieldName.toStdString();
    if (!displayFormat.isEmpty()) {
        ec.format = DisplayFormat(displayFormat.toStdString());
        ec.number = NumberFormat(displayFormat.toStdString());
    }
    const int index = static_cast<int>(d->engine_.addColumn(std::move(ec)));
    GridCore::Col col;
    col.field = fieldName;
    col.header = header;
    col.width96 = width > 0 ? width : 100;
    col.width = d->px(col.width96);
    col.format = displayFormat;
    d->cols_.push_back(col);
    d->visual_.push_back(index);
    d->sums_.push_back(0.0);
    d->filterRow_->addEditor(index);
    if (d->query_) d->reloadRows();
    d->model_->reset();
    d->updateParts();
    return index;
}

int DataGrid::columnCount() const { return static_cast<int>(d->cols_.size()); }

// Returns the first column with that field, or -1 if there is none.
int DataGrid::columnIndex(const QString& fieldName) const {
    for (size_t c = 0; c < d->cols_.size(); ++c)
        if (d->cols_[c].field == fieldName) return static_cast<int>(c);
    return -1;
}

QString DataGrid::columnField(int column) const {
    return column >= 0 && column < columnCount() ? d->cols_[static_cast<size_t>(column)].field : QString();
}

QString DataGrid::columnHeader(int column) const {
    return column >= 0 && column < columnCount() ? d->headerText(column) : QString();
}

int DataGrid::columnWidth(int column) const {
    return column >= 0 && column < columnCount() ? d->cols_[static_cast<size_t>(column)].width : 0;
}

// The width is in screen pixels, never below px(8); width96 is left as it was.
void DataGrid::setColumnWidth(int column, int width) {
    if (column < 0 || column >= columnCount()) return;
    d->cols_[static_cast<size_t>(column)].width = std::max(d->px(8), width);
    d->updateParts();
}

QList<int> DataGrid::visualOrder() const {
    QList<int> out;
    for (int c : d->visual_) out.push_back(c);
    return out;
}

// visual_ holds column indexes in display order. The target index counts after removal and is
// clamped, so moving 0 in [0,1,2] to 5 gives [1,2,0]. An unknown column is ignored.
void DataGrid::moveColumn(int column, int visualIndex) {
    auto it = std::find(d->visual_.begin(), d->visual_.end(), column);
    if (it == d->visual_.end()) return;
    d->visual_.erase(it);
    visualIndex = std::clamp(visualIndex, 0, static_cast<int>(d->visual_.size()));
    d->visual_.insert(d->visual_.begin() + visualIndex, column);
    d->updateParts();
}

void DataGrid::setGridStyleSheet(const StyleSheet& sheet) {
    d->sheet_ = sheet;
    d->model_->reset();
    if (d->focusedRow_ >= 0) d->model_->rowChanged(d->focusedRow_);
    d->updateParts();
}

const StyleSheet& DataGrid::gridStyleSheet() const { return d->sheet_; }

// Columns whose fields are not listed stop being summed. An empty list turns every sum off.
void DataGrid::setFooterSums(const QStringList& fieldNames) {
    for (auto& c : d->cols_) c.sum = fieldNames.contains(c.field);
    d->updateSums();
    d->footer_->update();
}

QString DataGrid::footerText(int column) const {
    if (column < 0 || column >= columnCount()) return {};
    const auto& col = d->cols_[static_cast<size_t>(column)];
    // A summed column shows its cached sum in its display format, or as a regional general number
    // when that format gives an empty NumberFormat. The sum wins over the count if both apply to
    // one column.
    if (col.sum) {
        const double sum = d->sums_[static_cast<size_t>(column)];
        const NumberFormat number(col.format.toStdString());
        if (number.empty()) return QString::fromStdString(regional::formatGeneralNumber(sum, regional::current()));
        std::string out;
        number.append(sum, regional::current(), out);
        return QString::fromStdString(out);
    }
    if (column == d->countColumn()) return QStringLiteral("Nr: ") + QString::number(footerCount());
    return {};
}

QRect DataGrid::footerTextRect(int column) const {
    const QFontMetrics fm(footerData(column, Qt::FontRole).value<QFont>());
    for (const auto& g : d->shownColumns())
        if (g.column == column) return d->footer_->footerTextRect(g, footerText(column), fm);
    return {};
}

QVariant DataGrid::footerData(int column, int role) const {
    CellLook l = d->look(d->sheet_.footer);
    // The footer style's background is used only when it sets one; otherwise the palette's button
    // colour.
    if (!d->sheet_.footer || !d->sheet_.footer->background)
        l.background = palette().color(QPalette::Button);
    switch (role) {
    case Qt::DisplayRole: return footerText(column);
    case Qt::BackgroundRole: return QBrush(l.background);
    case Qt::ForegroundRole: return QBrush(l.text);
    case Qt::FontRole: return l.font;
    default: return {};
    }
}

long long DataGrid::footerCount() const { return filteredRecordCount(); }

// Summed columns return the cached footer sum. Other columns ask the engine for the sum of their
// visible values on each call.
double DataGrid::footerSum(int column) const {
    if (column < 0 || column >= columnCount()) return 0;
    return d->cols_[static_cast<size_t>(column)].sum ? d->sums_[static_cast<size_t>(column)]
                                                    : d->engine_.visibleSum(static_cast<size_t>(column));
}


// An empty or unknown field name turns the preview off (-1). If the preview column had focus,
// focus moves to the first other shown column.
void DataGrid::setPreviewColumn(const QString& fieldName) {
    const int column = fieldName.isEmpty() ? -1 : columnIndex(fieldName);
    if (column == d->previewCol_) return;
    d->previewCol_ = column;
    if (column >= 0 && column == d->focusedCol_) {
        for (const auto& g : d->shownColumns())
            if (g.column != column) {
                d->focusedCol_ = g.column;
                break;
            }
    }
    d->model_->reset();
    d->updateParts();
}

int DataGrid::previewColumn() const { return d->previewCol_; }

QVariant DataGrid::previewData(int viewRow, int role) const {
    // Group rows and out-of-range rows have no preview. The text comes from cellText, so it
    // matches the formatted cell.
    if (d->previewCol_ < 0 || viewRow < 0 || viewRow >= viewRowCount() || isGroupRow(viewRow)) return {};
    const CellLook l = d->previewLook();
    switch (role) {
    case Qt::DisplayRole: return cellText(viewRow, d->previewCol_);
    case Qt::BackgroundRole: return QBrush(l.background);
    case Qt::ForegroundRole: return QBrush(l.text);
    case Qt::FontRole: return l.font;
    default: return {};
    }
}

long long DataGrid::filteredRecordCount() const {
    return static_cast<long long>(d->engine_.visible().size());
}

int DataGrid::viewRowCount() const { return static_cast<int>(d->engine_.viewRowCount()); }

long DataGrid::recordAtViewRow(int viewRow) const {
    if (viewRow < 0) return -1;
    return d->engine_.recordAt(static_cast<size_t>(viewRow));
}

bool DataGrid::isGroupRow(int viewRow) const {
    return viewRow >= 0 && viewRow < viewRowCount() && d->engine_.isGroupRow(static_cast<size_t>(viewRow));
}

QString DataGrid::cellText(int viewRow, int column) const {
    if (viewRow < 0 || viewRow >= viewRowCount() || column < 0 || column >= columnCount()) return {};
    // Going through the model gives exactly the text the grid shows, formats included.
    return d->model_->data(d->model_->index(viewRow, column), Qt::DisplayRole).toString();
}

bool DataGrid::focusFirstRow() { return d->focusVisibleIndex(0); }

// Moves by index among the visible records. From a group row it moves to that group's first
// record, and with no focus to index 0. Clearing kGroupFlag from a group row's view entry gives
// its group index.
bool DataGrid::focusNextRow() {
    const auto& vis = d->engine_.visible();
    if (vis.empty()) return false;
    long idx = d->dataIndexOfFocus();
    size_t next = 0;
    if (idx >= 0) {
        next = static_cast<size_t>(idx) + 1;
    } else if (d->focusedRow_ >= 0) {
        // On a group row: its first data row comes next.
        const uint32_t e = d->engine_.viewEntry(static_cast<size_t>(d->focusedRow_));
        next = d->engine_.groups()[e & ~Engine::kGroupFlag].first;
    }
    return d->focusVisibleIndex(next);
}

// From a group row it moves to the record before the group's first. It returns false at index 0 or
// with no focus.
bool DataGrid::focusPriorRow() {
    const auto& vis = d->engine_.visible();
    if (vis.empty()) return false;
    long idx = d->dataIndexOfFocus();
    if (idx < 0 && d->focusedRow_ >= 0) {
        const uint32_t e = d->engine_.viewEntry(static_cast<size_t>(d->focusedRow_));
        idx = d->engine_.groups()[e & ~Engine::kGroupFlag].first;
    }
    if (idx <= 0) return false;
    return d->focusVisibleIndex(static_cast<size_t>(idx) - 1);
}

bool DataGrid::focusLastRow() {
    const auto& vis = d->engine_.visible();
    if (vis.empty()) return false;
    return d->focusVisibleIndex(vis.size() - 1);
}

long DataGrid::focusedRecord() const {
    return d->focusedRow_ >= 0 ? d->engine_.recordAt(static_cast<size_t>(d->focusedRow_)) : -1;
}

int DataGrid::focusedViewRow() const { return d->focusedRow_; }

int DataGrid::focusedColumn() const { return d->focusedCol_; }

void DataGrid::setFocusedViewRow(int viewRow) {
    if (viewRow < 0 || viewRow >= viewRowCount()) return;
    d->setFocus(viewRow, true);
}

// The incremental search text starts over for the new column.
void DataGrid::setFocusedColumn(int column) {
    if (column < 0 || column >= columnCount()) return;
    d->focusedCol_ = column;
    d->incSearch_.clear();
    if (d->focusedRow_ >= 0) d->model_->rowChanged(d->focusedRow_);
    d->area_->viewport()->update();
}

// Shows the focused record's 1-based position among the visible records, or "-" on a group row or
// with no focus.
QString DataGrid::infoText() const {
    const long idx = d->dataIndexOfFocus();
    return d->infoTextAt(idx >= 0 ? QString::number(idx + 1) : QStringLiteral("-"));
}

QString DataGrid::incSearchText() const { return d->incSearch_; }

void DataGrid::regionalSettingsChanged() {
    // The anchor record is taken before reloading, so focus stays on the same record after
    // formatted values change and the order may move. Sums are then recomputed.
    const long anchor = d->anchorRecord();
    d->engine_.reload(d->query_);
    d->refocusAfterReorder(anchor);
    d->updateSums();
}

QAbstractItemModel* DataGrid::model() const { return d->model_; }

// Counts vector capacities, not sizes, so reserved memory is included.
size_t DataGrid::memoryBytes() const {
    return d->engine_.memoryBytes() + d->sums_.capacity() * sizeof(double) +
           d->visual_.capacity() * sizeof(int);
}

void DataGrid::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Events that arrive before the parts exist or after the destructor has dropped them are
    // ignored.
    if (!d || !d->area_) return;
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
        d->model_->reset();
        d->updateParts();
    } else if (event->type() == QEvent::ScreenChangeInternal) {
        const double scale = logicalDpiY() / 96.0;
        if (scale != d->scale_) {
            // Widths are rescaled by the ratio of new to old scale and rounded. For example, 100
            // px at 1.0 becomes 150 px at 1.5.
            for (auto& c : d->cols_) c.width = static_cast<int>(c.width * scale / d->scale_ + 0.5);
            d->scale_ = scale;
            d->updateParts();
        }
    }
}

}  // namespace grid
