// The data grid's column headers: captions and sort arrows; a click sorts, a
// drag moves a column or drops it into the group-by box, a drag of an edge
// resizes it.
#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "grid/internal/grid_model.h"
#include "grid/internal/grid_paint.h"
#include "grid/internal/grid_parts.h"

namespace grid {

HeaderBar::HeaderBar(GridCore* core, QWidget* parent) : QWidget(parent), c(core) {
    setObjectName(QStringLiteral("header"));
    // Mouse tracking lets moves without a pressed button update the resize cursor.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Returns an index into shownColumns, not a column id. It returns -1 over the indicator area or
// past the last column.
int HeaderBar::sectionAt(int x) const {
    const int xo = c->xOrigin();
    if (x < c->indicatorWidth()) return -1;
    const auto shown = c->shownColumns();
    for (size_t i = 0; i < shown.size(); ++i)
        if (x >= xo + shown[i].x && x < xo + shown[i].x + shown[i].width) return static_cast<int>(i);
    return -1;
}

// Scans right to left, so when narrow columns put several edges within tolerance the rightmost
// wins. Edges scrolled under the indicator are ignored, and the tolerance is at least 2 px.
int HeaderBar::edgeAt(int x) const {
    const int xo = c->xOrigin();
    const auto shown = c->shownColumns();
    const int tol = std::max(2, c->px(3));
    for (size_t i = shown.size(); i-- > 0;) {
        const int edge = xo + shown[i].x + shown[i].width;
        if (edge >= c->indicatorWidth() && std::abs(x - edge) <= tol) return static_cast<int>(i);
    }
    return -1;
}

// Gives the visual position a dropped column goes before: that of the first shown column whose
// midpoint lies right of x, or the end. For example, with columns at 0–100 and 100–200, x = 120
// picks the second column since 120 < 150.
int HeaderBar::insertPosAt(int x) const {
    const int xo = c->xOrigin();
    for (const auto& g : c->shownColumns()) {
        if (x < xo + g.x + g.width / 2) {
            return c->visualPosition(g.column);
        }
    }
    return static_cast<int>(c->visualOrder().size());
}

void HeaderBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QAbstractItemModel* m = &c->model();
    // The background comes from the first column's header data and is used for every section.
    const QColor bg = m->headerData(0, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color();
    CellLook head = c->look(c->sheet().header);
    const QColor fg = c->columnCount() == 0 ? head.text : m->headerData(0, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color();
    p.fillRect(rect(), c->columnCount() == 0 ? palette().color(QPalette::Button) : bg);
    const int indW = c->indicatorWidth();
    const int xo = c->xOrigin();
    const int h = height();
    // The clip keeps scrolled sections out of the indicator area, which is painted last after
    // clipping is lifted.
    p.setClipRect(QRect(indW, 0, width() - indW, h));
    if (c->groupIndent() > 0) drawRaised(p, QRect(xo, 0, c->groupIndent(), h), bg);
    for (const auto& g : c->shownColumns()) {
        const QRect r(xo + g.x, 0, g.width, h);
        if (r.right() < indW || r.left() > width()) continue;
        drawRaised(p, r, bg);
        p.setFont(m->headerData(g.column, Qt::Horizontal, Qt::FontRole).value<QFont>());
        p.setPen(fg);
        // A negative order means the column is unsorted; sorted sections reserve px(14) for the
        // arrow.
        const int order = m->headerData(g.column, Qt::Horizontal, SortOrderRole).toInt();
        const int arrow = order >= 0 ? c->px(14) : 0;
        const QRect tr = r.adjusted(c->px(4), 0, -c->px(3) - arrow, 0);
        p.drawText(tr, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(p.font()).elidedText(c->headerText(g.column), Qt::ElideRight, tr.width()));
        if (order >= 0) drawSortArrow(p, r.adjusted(0, 0, -c->px(2), 0), order == Qt::AscendingOrder, fg, c->px(7));
    }
    // Marks where a dragged column would be inserted.
    if (dragging_ && dropX_ >= 0) {
        p.fillRect(QRect(dropX_ - 1, 0, std::max(2, c->px(2)), h), fg);
    }
    p.setClipping(false);
    drawRaised(p, QRect(0, 0, indW, h), bg);
}

void HeaderBar::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const QPoint pos = e->position().toPoint();
    // Edges are tested before sections, so a press near a border resizes instead of sorting or
    // dragging.
    const int edge = edgeAt(pos.x());
    if (edge >= 0) {
        const auto shown = c->shownColumns();
        resizing_ = shown[static_cast<size_t>(edge)].column;
        resizeStartX_ = pos.x();
        resizeStartW_ = shown[static_cast<size_t>(edge)].width;
        return;
    }
    const int s = sectionAt(pos.x());
    if (s < 0) return;
    pressed_ = c->shownColumns()[static_cast<size_t>(s)].column;
    pressPos_ = pos;
    dragging_ = false;
}

void HeaderBar::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    if (resizing_ >= 0) {
        // The new width is the start width plus the pointer delta. For example, a column 80 wide
        // pressed at x 300 and dragged to 340 becomes 120 wide.
        c->grid().setColumnWidth(resizing_, resizeStartW_ + pos.x() - resizeStartX_);
        return;
    }
    if (pressed_ < 0) {
        setCursor(edgeAt(pos.x()) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
        return;
    }
    if (!dragging_ && (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance())
        dragging_ = true;
    if (!dragging_) return;
    const QPoint global = mapToGlobal(pos);
    // The box is a separate widget, so the pointer is hit-tested in global coordinates.
    const bool overBox = c->groupByBox().rect().contains(c->groupByBox().mapFromGlobal(global));
    c->groupByBox().setDropHint(overBox);
    // Reordering is offered only within a band from one header height above to two below; anywhere
    // else, no marker is shown.
    if (!overBox && pos.y() >= -height() && pos.y() < 2 * height()) {
        const int at = insertPosAt(pos.x());
        // The marker sits at the left of the first shown column at or after the insertion
        // position, or at the right end of the content.
        int x = c->xOrigin() + c->contentWidth();
        for (const auto& g : c->shownColumns()) {
            if (c->visualPosition(g.column) >= at) {
                x = c->xOrigin() + g.x;
                break;
            }
        }
        dropX_ = x;
    } else {
        dropX_ = -1;
    }
    update();
}

void HeaderBar::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const QPoint pos = e->position().toPoint();
    if (resizing_ >= 0) {
        resizing_ = -1;
        return;
    }
    const int column = pressed_;
    pressed_ = -1;
    if (column < 0) return;
    if (dragging_) {
        dragging_ = false;
        dropX_ = -1;
        c->groupByBox().setDropHint(false);
        const QPoint global = mapToGlobal(pos);
        if (c->groupByBox().rect().contains(c->groupByBox().mapFromGlobal(global))) {
            c->grid().groupByColumn(column);
        } else if (pos.y() >= -height() && pos.y() < 2 * height()) {
            int at = insertPosAt(pos.x());
            // Taking the column out shifts later positions down by one. For example, a column at 1
            // dropped with at = 4 moves to 3, which lands it before the column that was at 4.
            if (c->visualPosition(column) < at) --at;
            c->grid().moveColumn(column, at);
        }
        update();
        return;
    }
    // A click without a drag sorts, passing whether Ctrl is held.
    c->toggleSort(column, (e->modifiers() & Qt::ControlModifier) != 0);
}

void HeaderBar::leaveEvent(QEvent*) {
    // The cursor is kept while a press or resize is still in progress.
    if (pressed_ < 0 && resizing_ < 0) unsetCursor();
}

}  // namespace grid
