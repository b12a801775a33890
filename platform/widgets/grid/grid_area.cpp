// The data grid's rows: the scroll area whose viewport paints the data rows,
// group rows, preview lines and the row indicator, and takes the keys and
// clicks of the rows.
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>

#include "grid/internal/grid_model.h"
#include "grid/internal/grid_paint.h"
#include "grid/internal/grid_parts.h"

namespace grid {

// Strong focus lets the rows take the focus by Tab and by click; the viewport is opaque because
// paintEvent fills all of it.
GridArea::GridArea(GridCore* core, QWidget* parent) : QAbstractScrollArea(parent), c(core) {
    setObjectName(QStringLiteral("gridArea"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setObjectName(QStringLiteral("gridRows"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// The vertical bar counts rows, not pixels: with 100 view rows and a page of 20 the range is 0 to
// 80, so the last page ends on the last row.
void GridArea::updateScrollBars() {
    const int rows = static_cast<int>(c->engine().viewRowCount());
    const int page = c->pageRows();
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, std::max(0, rows - page));
    v->setPageStep(page);
    v->setSingleStep(1);
    // The horizontal bar counts pixels of column content beyond the width left beside the row
    // indicator.
    QScrollBar* h = horizontalScrollBar();
    const int avail = std::max(0, viewport()->width() - c->indicatorWidth());
    h->setRange(0, std::max(0, c->contentWidth() - avail));
    h->setPageStep(std::max(1, avail));
    h->setSingleStep(c->px(20));
}

int GridArea::rowAt(int y) const {
    // A point above the top or under the last row gives -1.
    if (y < 0) return -1;
    // The max guards a zero row height. With row height 20, first row 40 and y 55, the row is 42.
    const int row = c->firstRow() + y / std::max(1, c->rowHeight());
    return row < static_cast<int>(c->engine().viewRowCount()) ? row : -1;
}

int GridArea::columnAt(int x) const {
    const int xo = c->xOrigin();
    // The indicator and any gap between shown columns give -1.
    if (x < c->indicatorWidth()) return -1;
    for (const auto& g : c->shownColumns())
        if (x >= xo + g.x && x < xo + g.x + g.width) return g.column;
    return -1;
}

void GridArea::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    // Parts are laid out before the scroll bars, whose page sizes follow the viewport's new size.
    c->layoutParts();
    updateScrollBars();
}

// The rows move either way; the header, the filter editors and the footer
// follow the columns, so only a horizontal scroll touches them (a walk over
// the rows scrolls one row at a time, thousands of times).
void GridArea::scrollContentsBy(int dx, int) {
    viewport()->update();
    if (dx == 0) return;
    c->columnsScrolled();
}

void GridArea::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const QRect all = viewport()->rect();
    CellLook bg = c->look(c->sheet().background);
    // The background fill covers the space under the last row and right of the last column.
    p.fillRect(all, bg.background);
    const int rh = c->rowHeight();
    const int rows = static_cast<int>(c->engine().viewRowCount());
    const int first = c->firstRow();
    const int indW = c->indicatorWidth();
    const int right = c->xOrigin() + c->contentWidth();
    CellLook ind = c->look(c->sheet().indicator);
    if (!c->sheet().indicator || !c->sheet().indicator->background) ind.background = palette().color(QPalette::Button);
    // Painting stops after the last view row or once a row would start below the viewport.
    for (int i = 0; first + i < rows && i * rh < all.height(); ++i) {
        const int row = first + i;
        const int y = i * rh;
        // Each row's cells are clipped to the row and kept off the indicator; clipping is lifted
        // before the indicator is drawn.
        p.setClipRect(QRect(indW, y, all.width() - indW, rh));
        if (c->engine().isGroupRow(static_cast<size_t>(row)))
            paintGroupRow(p, row, y, right);
        else
            paintDataRow(p, row, y);
        p.setClipping(false);
        const QRect ir(0, y, indW, rh);
        drawRaised(p, ir, ind.background);
        paintRowMark(p, row, ir);
        // The focused row gets a right-pointing triangle in its indicator, in the indicator's text
        // colour.
        if (row == c->focusedRow()) {
            const int s = std::max(3, c->px(4));
            QPainterPath tri;
            tri.moveTo(ir.center().x() - s / 2.0, ir.center().y() - s);
            tri.lineTo(ir.center().x() + s / 2.0 + 1, ir.center().y());
            tri.lineTo(ir.center().x() - s / 2.0, ir.center().y() + s);
            tri.closeSubpath();
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.fillPath(tri, ind.text);
            p.restore();
        }
    }
}

void GridArea::paintGroupRow(QPainter& p, int viewRow, int y, int right) {
    // The view entry carries the group flag; with it masked off it indexes the engine's groups.
    const uint32_t gi = c->engine().viewEntry(static_cast<size_t>(viewRow)) & ~Engine::kGroupFlag;
    const auto& g = c->engine().groups()[gi];
    const int rh = c->rowHeight();
    const int xo = c->xOrigin();
    const int indent = c->indentWidth();
    const CellLook l = c->dataLook(viewRow);
    CellLook gl = c->look(c->sheet().group);
    if (!c->sheet().group || !c->sheet().group->background) gl.background = palette().color(QPalette::Button);
    // The box and caption are indented by level: with an indent of 20, a level-2 group starts 40
    // px right of the origin, and that strip takes the group colour.
    const int x0 = xo + static_cast<int>(g.level) * indent;
    // Group rows reach the viewport's right edge even when the columns end sooner.
    const int fullRight = std::max(right, viewport()->width());
    if (g.level > 0) p.fillRect(QRect(xo, y, x0 - xo, rh), gl.background);
    p.fillRect(QRect(x0, y, fullRight - x0, rh), l.background);
    // Expand button: a white box with its +/- in the text colour of an
    // unselected row, whatever the row's own colours (on the focused row the
    // row's text is white).
    const int b = std::max(7, c->px(9));
    const QRect br(x0 + (indent - b) / 2, y + (rh - b) / 2, b, b);
    p.setPen(palette().color(QPalette::Active, QPalette::Text));
    p.fillRect(br, palette().color(QPalette::Active, QPalette::Base));
    p.drawRect(br.adjusted(0, 0, -1, -1));
    p.drawLine(br.left() + 2, br.center().y(), br.right() - 2, br.center().y());
    if (!g.expanded) p.drawLine(br.center().x(), br.top() + 2, br.center().x(), br.bottom() - 2);
    p.setPen(l.text);
    p.setFont(l.font);
    // The caption is the model's display text of the row's first column.
    const QString caption = c->model().data(c->model().index(viewRow, 0), Qt::DisplayRole).toString();
    p.drawText(QRect(x0 + indent + c->px(2), y, fullRight - x0 - indent, rh),
               Qt::AlignVCenter | Qt::AlignLeft, caption);
    p.setPen(kGridLine);
    p.drawLine(x0, y + rh - 1, fullRight, y + rh - 1);
}

void GridArea::paintDataRow(QPainter& p, int viewRow, int y) {
    // Cells take cellHeight, and the preview line starts right under them.
    const int rh = c->cellHeight();
    const int xo = c->xOrigin();
    const int vw = viewport()->width();
    const int pad = c->px(3);
    GridModel* m = &c->model();
    // When grouped, the indent left of the cells is painted in the group colour over the full row
    // height.
    if (c->engine().grouped()) {
        CellLook gl = c->look(c->sheet().group);
        if (!c->sheet().group || !c->sheet().group->background) gl.background = palette().color(QPalette::Button);
        p.fillRect(QRect(xo, y, c->groupIndent(), c->rowHeight()), gl.background);
    }
    if (c->previewColumn() >= 0) {
        // The preview line under the cells, across the row.
        const int ph = c->previewHeight();
        // The preview starts after the group indent and spans the rest of the content width; its
        // text is inset 20 px at 96 dpi.
        const QRect pr(xo + c->groupIndent(), y + rh, c->contentWidth() - c->groupIndent(), ph);
        p.fillRect(pr, c->grid().previewData(viewRow, Qt::BackgroundRole).value<QBrush>().color());
        p.setFont(c->grid().previewData(viewRow, Qt::FontRole).value<QFont>());
        p.setPen(c->grid().previewData(viewRow, Qt::ForegroundRole).value<QBrush>().color());
        const QRect tr = pr.adjusted(c->px(20), 0, -pad, 0);
        p.drawText(tr, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(p.font()).elidedText(c->grid().previewData(viewRow, Qt::DisplayRole).toString(),
                                                     Qt::ElideRight, tr.width()));
        p.setPen(kGridLine);
        p.drawLine(pr.left(), pr.bottom(), pr.right(), pr.bottom());
    }
    for (const auto& g : c->shownColumns()) {
        const QRect r(xo + g.x, y, g.width, rh);
        // Cells entirely behind the indicator or right of the viewport are skipped.
        if (r.right() < c->indicatorWidth() || r.left() > vw) continue;
        const QModelIndex idx = m->index(viewRow, g.column);
        const QColor bg = m->data(idx, Qt::BackgroundRole).value<QBrush>().color();
        const QColor fg = m->data(idx, Qt::ForegroundRole).value<QBrush>().color();
        const QFont font = m->data(idx, Qt::FontRole).value<QFont>();
        const auto align = static_cast<Qt::Alignment>(m->data(idx, Qt::TextAlignmentRole).toInt());
        const QString text = m->data(idx, Qt::DisplayRole).toString();
        p.fillRect(r, bg);
        p.setFont(font);
        const QFontMetrics fm(font);
        const QRect tr = r.adjusted(pad, 0, -pad, 0);
        const QString shown = fm.elidedText(text, Qt::ElideRight, tr.width());
        // The highlight is capped at the shown text's length, since elision can make it shorter
        // than the match.
        const int inc = std::min(static_cast<int>(shown.size()), m->data(idx, IncSearchLengthRole).toInt());
        if (inc > 0) {
            // A right-aligned text begins its own advance left of the padded right edge; the
            // prefix is drawn there in the IncSearch colours and the rest follows it at once.
            const int textX = (align & Qt::AlignRight) ? tr.right() + 1 - fm.horizontalAdvance(shown) : tr.left();
            const QString prefix = shown.left(inc);
            const QRect hr(textX, r.top() + 1, fm.horizontalAdvance(prefix), rh - 2);
            p.fillRect(hr, m->data(idx, IncSearchBackgroundRole).value<QColor>());
            p.setPen(m->data(idx, IncSearchForegroundRole).value<QColor>());
            p.drawText(hr, Qt::AlignVCenter | Qt::AlignLeft, prefix);
            p.setPen(fg);
            p.drawText(QRect(hr.right() + 1, r.top(), tr.right() - hr.right(), rh),
                       Qt::AlignVCenter | Qt::AlignLeft, shown.mid(inc));
        } else {
            p.setPen(fg);
            p.drawText(tr, static_cast<int>(align), shown);
        }
        p.setPen(kGridLine);
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        // The dotted focus frame marks the focused cell only while the grid has focus.
        if (viewRow == c->focusedRow() && g.column == c->focusedColumn() && c->hasFocus()) {
            QPen pen(fg);
            pen.setStyle(Qt::DotLine);
            p.setPen(pen);
            p.drawRect(r.adjusted(1, 1, -2, -2));
        }
    }
}

void GridArea::keyPressEvent(QKeyEvent* e) {
    const int rows = static_cast<int>(c->engine().viewRowCount());
    const int row = c->focusedRow();
    const bool ctrl = (e->modifiers() & Qt::ControlModifier) != 0;
    const bool onGroup = row >= 0 && c->engine().isGroupRow(static_cast<size_t>(row));
    switch (e->key()) {
    case Qt::Key_Down:
        // With no focused row (-1), Down focuses row 0.
        if (row + 1 < rows) c->setFocus(row + 1, true);
        return;
    case Qt::Key_Up:
        if (row > 0) c->setFocus(row - 1, true);
        return;
    case Qt::Key_PageDown:
        // Paging counts from row 0 when no row is focused and stops at the first or last row.
        if (rows > 0) c->setFocus(std::min(rows - 1, std::max(0, row) + c->pageRows()), true);
        return;
    case Qt::Key_PageUp:
        if (rows > 0) c->setFocus(std::max(0, row - c->pageRows()), true);
        return;
    case Qt::Key_Home:
        // Ctrl+Home/End move to the first or last view row; without Ctrl they move to the first or
        // last shown column.
        if (ctrl) {
            if (rows > 0) c->setFocus(0, true);
        } else if (!c->shownColumns().empty()) {
            c->grid().setFocusedColumn(c->shownColumns().front().column);
        }
        return;
    case Qt::Key_End:
        if (ctrl) {
            if (rows > 0) c->setFocus(rows - 1, true);
        } else if (!c->shownColumns().empty()) {
            c->grid().setFocusedColumn(c->shownColumns().back().column);
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on a group row toggles it instead of moving to the next cell.
        if (onGroup) {
            c->grid().setGroupExpanded(row, !c->engine().groups()[c->engine().viewEntry(static_cast<size_t>(row)) & ~Engine::kGroupFlag].expanded);
            return;
        }
        c->nextCell();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const bool right = e->key() == Qt::Key_Right;
        // On a group row Right expands and Left collapses.
        if (onGroup) {
            c->grid().setGroupExpanded(row, right);
            return;
        }
        const auto shown = c->shownColumns();
        size_t pos = 0;
        while (pos < shown.size() && shown[pos].column != c->focusedColumn()) ++pos;
        // A focused column that is not shown counts as the first shown one.
        if (pos >= shown.size()) pos = 0;
        if (right && pos + 1 < shown.size()) c->grid().setFocusedColumn(shown[pos + 1].column);
        if (!right && pos > 0 && pos <= shown.size()) c->grid().setFocusedColumn(shown[pos - 1].column);
        return;
    }
    case Qt::Key_Backspace:
        c->shortenIncSearch();
        return;
    case Qt::Key_Escape:
        // Escape is consumed only when it ended a search; otherwise the base class gets it.
        if (c->endIncSearch()) return;
        break;
    default: break;
    }
    const QString text = e->text();
    // Any printable text typed without Ctrl feeds the incremental search.
    if (!text.isEmpty() && !ctrl && text.at(0).isPrint()) {
        c->incSearchKey(text);
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

void GridArea::mousePressEvent(QMouseEvent* e) {
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = e->position().toPoint();
    const int row = rowAt(pos.y());
    // A click on the indicator only focuses its row; one under the last row does nothing beyond
    // taking the keyboard focus.
    if (row < 0 || pos.x() < c->indicatorWidth()) {
        if (row >= 0) c->setFocus(row, true);
        return;
    }
    if (c->engine().isGroupRow(static_cast<size_t>(row))) {
        const auto& g = c->engine().groups()[c->engine().viewEntry(static_cast<size_t>(row)) & ~Engine::kGroupFlag];
        const int x0 = c->xOrigin() + static_cast<int>(g.level) * c->indentWidth();
        // Within the expand box's indent slot the click focuses the row and toggles it; elsewhere
        // on the row it only focuses.
        if (pos.x() >= x0 && pos.x() < x0 + c->indentWidth()) {
            c->setFocus(row, true);
            c->grid().setGroupExpanded(row, !g.expanded);
            return;
        }
        c->setFocus(row, true);
        return;
    }
    const int col = columnAt(pos.x());
    // The clicked column takes the focus, then the row; a click between columns passes -1.
    c->focusColumn(col);
    c->setFocus(row, true);
}

void GridArea::mouseDoubleClickEvent(QMouseEvent* e) {
    const int row = rowAt(e->position().toPoint().y());
    // Double-clicking anywhere on a group row toggles it; on a data row it does nothing.
    if (row >= 0 && c->engine().isGroupRow(static_cast<size_t>(row))) {
        const auto& g = c->engine().groups()[c->engine().viewEntry(static_cast<size_t>(row)) & ~Engine::kGroupFlag];
        c->grid().setGroupExpanded(row, !g.expanded);
    }
}

void GridArea::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    // Repainting shows or hides the dotted frame of the focused cell as the focus comes and goes.
    viewport()->update();
}

void GridArea::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    viewport()->update();
}

}  // namespace grid
