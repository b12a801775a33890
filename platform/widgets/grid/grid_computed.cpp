// The data grid's computed columns and row marks: the colour in a row's
// indicator and its tooltip.
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "grid/data_grid.h"
#include "grid/internal/grid_core.h"
#include "grid/internal/grid_parts.h"

namespace grid {

namespace {

// Shows the mark's tooltip of the data row under the pointer.
class RowTips : public QObject {
public:
    RowTips(DataGrid* grid, GridArea* area) : QObject(grid), grid_(grid), area_(area) {}

protected:
    // Every ToolTip event on the viewport is consumed by returning true. With no tip, any tooltip
    // already shown is hidden and the event is ignored. Events of any other type, or for other
    // objects, pass on untouched.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip || watched != area_->viewport()) return false;
        auto* help = static_cast<QHelpEvent*>(event);
        // rowAt gives a negative value below the last row, and that is treated as having no tip.
        const int row = area_->rowAt(help->pos().y());
        const QString tip = row >= 0 ? grid_->rowMark(row).toolTip : QString();
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, area_->viewport());
        }
        return true;
    }

private:
    DataGrid* grid_;
    GridArea* area_;
};

}  // namespace

// The engine stores the compute function at the index that addColumn returned. Rows are reloaded
// only when a query is attached, so that the new column's texts exist and the view is rebuilt.
int DataGrid::addComputedColumn(const QString& name, const QString& header, int width,
                                ComputeTexts compute) {
    const int index = addColumn(name, header, width);
    d->engine_.setComputed(static_cast<size_t>(index), std::move(compute));
    if (d->query_) d->reloadRows();
    return index;
}

bool DataGrid::isComputedColumn(int column) const {
    return column >= 0 && column < columnCount() &&
           static_cast<bool>(d->engine_.column(static_cast<size_t>(column)).compute);
}

void DataGrid::setRowMarker(RowMarker marker) {
    // The tooltip filter is installed only when no marker is set yet, so that calling this again
    // does not stack filters. The filter is parented to the grid, so the grid deletes it.
    if (!d->rowMarker_ && d->area_) d->area_->viewport()->installEventFilter(new RowTips(this, d->area_));
    d->rowMarker_ = std::move(marker);
    if (d->area_) d->area_->viewport()->update();
}

// A group row, or a row past the end, maps to record -1, which gives an empty mark. Its invalid
// colour paints nothing, and its empty tooltip shows nothing.
DataGrid::RowMark DataGrid::rowMark(int viewRow) const {
    if (!d->rowMarker_ || viewRow < 0) return {};
    const long record = d->engine_.recordAt(static_cast<size_t>(viewRow));
    return record < 0 ? RowMark{} : d->rowMarker_(record);
}

const std::vector<uint32_t>& DataGrid::filteredRecords() const { return d->engine_.visible(); }

std::vector<uint32_t> DataGrid::recordsPassingFiltersExcept(int column) const {
    return d->engine_.passingExcept(static_cast<size_t>(column));
}

// The engine returns UTF-8; the explicit length keeps the conversion from relying on a terminator.
QString DataGrid::recordText(long record, int column) const {
    if (record < 0 || column < 0 || column >= columnCount()) return {};
    const std::string s = d->engine_.displayText(static_cast<size_t>(column), static_cast<uint32_t>(record));
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

const ComputedTexts* DataGrid::computedTexts(int column) const {
    return column >= 0 && column < columnCount() ? d->engine_.computedTexts(static_cast<size_t>(column)) : nullptr;
}

QString DataGrid::columnDisplayFormat(int column) const {
    return column >= 0 && column < columnCount() ? d->cols_[static_cast<size_t>(column)].format : QString();
}

void GridArea::paintRowMark(QPainter& p, int viewRow, const QRect& indicator) {
    const QColor color = c->grid().rowMark(viewRow).indicator;
    if (!color.isValid()) return;
    // The mark is inset by one pixel on each side, so the indicator's border stays visible around
    // the colour.
    p.fillRect(indicator.adjusted(1, 1, -1, -1), color);
}

}  // namespace grid
