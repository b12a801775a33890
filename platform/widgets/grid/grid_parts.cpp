// The parts of the data grid: group-by box, rows, header, filter row, footer,
// filter box and navigator.
#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>

#include "grid/internal/data_grid_p.h"

namespace grid {

namespace {

// Used for the cell borders and the footer and filter-box separators. It is also the filter row's
// fill, which shows as lines through the one-pixel gaps the filter editors leave.
const QColor kGridLine(0xC0, 0xC0, 0xC0);

// The triangle is centred size pixels left of r's right edge and halfway down. Its base is size
// wide, and it points up when ascending, down otherwise. With size 7 and r.right() 100 the tip is
// at x 93 and the base runs from 89.5 to 96.5.
void drawSortArrow(QPainter& p, const QRect& r, bool ascending, const QColor& color, int size) {
    const int cx = r.right() - size;
    const int cy = r.center().y();
    QPainterPath path;
    if (ascending) {
        path.moveTo(cx - size / 2.0, cy + size / 4.0);
        path.lineTo(cx + size / 2.0, cy + size / 4.0);
        path.lineTo(cx, cy - size / 2.0);
    } else {
        path.moveTo(cx - size / 2.0, cy - size / 4.0);
        path.lineTo(cx + size / 2.0, cy - size / 4.0);
        path.lineTo(cx, cy + size / 2.0);
    }
    path.closeSubpath();
    // save/restore keeps antialiasing from reaching the caller's straight grid lines.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path, color);
    p.restore();
}

// Lighter top and left edges with darker bottom and right edges give a raised bevel. The painter
// is left with the darker pen, so callers set their own pen afterwards.
void drawRaised(QPainter& p, const QRect& r, const QColor& bg) {
    p.fillRect(r, bg);
    p.setPen(bg.lighter(140));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(bg.darker(150));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

// The filter editor of one column: Enter or Down goes to the rows, Escape
// clears the column's condition.
class FilterEdit : public QLineEdit {
public:
    FilterEdit(GridCore* core, int column, QWidget* parent)
        : QLineEdit(parent), c_(core), column_(column) {}

protected:
    // Return, Enter and Down hand the keyboard to the rows in this editor's column. Escape clears
    // a non-empty condition. Escape on an empty editor, and every other key, reaches QLineEdit.
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Down) {
            // The column is set before the area takes focus, so the repaint triggered by its
            // focusInEvent already frames the cell in this column.
            c_->focusedCol = column_;
            c_->area->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (e->key() == Qt::Key_Escape && !text().isEmpty()) {
            clear();
            // QLineEdit::clear() does not emit textEdited, so the connected handler stays silent
            // and the empty condition has to be reported here.
            c_->filterEdited(column_, QString());
            return;
        }
        QLineEdit::keyPressEvent(e);
    }

private:
    GridCore* c_;
    int column_;
};

}  // namespace

// ---------------------------------------------------------------------------
// GroupByBox

GroupByBox::GroupByBox(GridCore* core, QWidget* parent) : QWidget(parent), c(core) {
    setObjectName(QStringLiteral("groupByBox"));
    // paintEvent fills the whole rectangle, so Qt can skip erasing the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString GroupByBox::hintText() {
    return QStringLiteral("Trageti aici antetul unei coloane pentru a grupa dupa ea");
}

QSize GroupByBox::sizeHint() const {
    // Chips are one header high and placed px(6) below the top, so px(12) leaves the same margin
    // above and below them.
    return QSize(c->px(200), c->headerHeight() + c->px(12));
}

void GroupByBox::setDropHint(bool on) {
    // Repaints only when the state really changes; a header drag calls this on every mouse move.
    if (dropHint_ == on) return;
    dropHint_ = on;
    update();
}

// Chips run left to right from px(6), one per grouping level. Each is as wide as its header
// caption in the header font plus px(26) for padding and the sort arrow, with px(8) between chips.
// For captions measuring 50 and 70, chip 1 starts px(8) after chip 0's right end. A level past the
// grouping gets an empty rect.
QRect GroupByBox::chipRect(int level) const {
    const QFontMetrics fm(c->look(c->sheet.header).font);
    int x = c->px(6);
    const auto& levels = c->engine.grouping();
    for (int l = 0; l < static_cast<int>(levels.size()); ++l) {
        const int w = fm.horizontalAdvance(c->headerText(static_cast<int>(levels[static_cast<size_t>(l)].column))) +
                      c->px(26);
        if (l == level) return QRect(x, c->px(6), w, c->headerHeight());
        x += w + c->px(8);
    }
    return {};
}

// Returns the first level whose chip holds p. Over empty space, or when nothing is grouped, it
// returns -1.
int GroupByBox::chipAt(const QPoint& p) const {
    for (int l = 0; l < static_cast<int>(c->engine.grouping().size()); ++l)
        if (chipRect(l).contains(p)) return l;
    return -1;
}

void GroupByBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    CellLook box = c->look(c->sheet.groupByBox);
    if (!c->sheet.groupByBox || !c->sheet.groupByBox->background)
        box.background = palette().color(QPalette::Dark);
    p.fillRect(rect(), box.background);
    const auto& levels = c->engine.grouping();
    // The hint is shown only while nothing is grouped; otherwise the chips fill the box.
    if (levels.empty()) {
        p.setFont(box.font);
        p.setPen(box.text);
        p.drawText(rect().adjusted(c->px(8), 0, -c->px(8), 0), Qt::AlignVCenter | Qt::AlignLeft,
                   hintText());
    }
    // Chips take the header's style with the same Button/ButtonText fallbacks as the header bar,
    // so a chip looks like the header cell dragged onto the box.
    CellLook head = c->look(c->sheet.header);
    if (!c->sheet.header || !c->sheet.header->background) head.background = palette().color(QPalette::Button);
    if (!c->sheet.header || !c->sheet.header->textColor) head.text = palette().color(QPalette::ButtonText);
    for (int l = 0; l < static_cast<int>(levels.size()); ++l) {
        const QRect r = chipRect(l);
        if (l > 0) {
            // A connector from the previous chip.
            const QRect prev = chipRect(l - 1);
            p.setPen(box.text);
            // The connector runs from the previous chip's right edge to this chip's left edge, at
            // chip mid-height.
            p.drawLine(prev.right(), r.center().y(), r.left(), r.center().y());
        }
        drawRaised(p, r, head.background);
        p.setFont(head.font);
        p.setPen(head.text);
        // px(16) is kept free on the right for the arrow, which drawSortArrow centres px(7) in
        // from the chip's right edge.
        p.drawText(r.adjusted(c->px(5), 0, -c->px(16), 0), Qt::AlignVCenter | Qt::AlignLeft,
                   c->headerText(static_cast<int>(levels[static_cast<size_t>(l)].column)));
        drawSortArrow(p, r, levels[static_cast<size_t>(l)].order == SortOrder::Ascending, head.text,
                      c->px(7));
    }
    // The dashed frame shows while a header drag is over the box; HeaderBar sets and clears it.
    // The pen is never thinner than one pixel.
    if (dropHint_) {
        QPen pen(box.text);
        pen.setStyle(Qt::DashLine);
        pen.setWidth(std::max(1, c->px(2)));
        p.setPen(pen);
        p.drawRect(rect().adjusted(c->px(2), c->px(2), -c->px(3), -c->px(3)));
    }
}

void GroupByBox::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // A press off every chip stores -1, which makes the move and release handlers ignore the
    // gesture. A drag starts only in mouseMoveEvent, once the pointer passes startDragDistance.
    pressLevel_ = chipAt(e->position().toPoint());
    pressPos_ = e->position().toPoint();
    dragging_ = false;
}

void GroupByBox::mouseMoveEvent(QMouseEvent* e) {
    if (pressLevel_ < 0) return;
    if ((e->position().toPoint() - pressPos_).manhattanLength() >= QApplication::startDragDistance())
        dragging_ = true;
}

void GroupByBox::mouseReleaseEvent(QMouseEvent* e) {
    if (pressLevel_ < 0 || e->button() != Qt::LeftButton) return;
    // levels is a copy, so the entry read below stays valid whatever the calls made through q do
    // to the engine.
    const auto levels = c->engine.grouping();
    const int level = pressLevel_;
    // Reset before any return, so a later release without a press on a chip is ignored.
    pressLevel_ = -1;
    // The grouping may have shrunk between press and release.
    if (level >= static_cast<int>(levels.size())) return;
    const int column = static_cast<int>(levels[static_cast<size_t>(level)].column);
    // A drag released inside the box changes nothing. Only a release without a drag reaches the
    // click branch below.
    if (dragging_) {
        dragging_ = false;
        // Dropped outside the box: the column leaves the grouping.
        if (!rect().contains(e->position().toPoint())) c->q->ungroupColumn(column);
        return;
    }
    // A click turns the group order round.
    c->q->groupByColumn(column, levels[static_cast<size_t>(level)].order == SortOrder::Ascending
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder);
}

// ---------------------------------------------------------------------------
// GridArea

GridArea::GridArea(GridCore* core, QWidget* parent) : QAbstractScrollArea(parent), c(core) {
    setObjectName(QStringLiteral("gridArea"));
    setFrameShape(QFrame::NoFrame);
    // The rows take focus both from Tab and from a click.
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole viewport, so the background erase is skipped.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setObjectName(QStringLiteral("gridRows"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// The vertical bar counts rows, not pixels. Its maximum is the row count minus one page, so the
// last page fills the viewport: 100 rows with a 20-row page give 0 to 80. The horizontal bar
// counts pixels of content wider than the space beside the indicator column. Call it again after
// any change to row count, column widths or viewport size.
void GridArea::updateScrollBars() {
    const int rows = static_cast<int>(c->engine.viewRowCount());
    const int page = c->pageRows();
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, std::max(0, rows - page));
    v->setPageStep(page);
    v->setSingleStep(1);
    QScrollBar* h = horizontalScrollBar();
    const int avail = std::max(0, viewport()->width() - c->indicatorWidth());
    h->setRange(0, std::max(0, c->contentWidth() - avail));
    h->setPageStep(std::max(1, avail));
    h->setSingleStep(c->px(20));
}

// std::max avoids a division by zero. Example: first row 40, row height 20, y 65 gives row 43.
// Above the viewport, or past the last view row, it returns -1.
int GridArea::rowAt(int y) const {
    if (y < 0) return -1;
    const int row = c->firstRow() + y / std::max(1, c->rowHeight());
    return row < static_cast<int>(c->engine.viewRowCount()) ? row : -1;
}

// Returns the model column under x, not its position among the shown columns (HeaderBar::sectionAt
// returns the position). Over the indicator or past the last column it returns -1.
int GridArea::columnAt(int x) const {
    const int xo = c->xOrigin();
    if (x < c->indicatorWidth()) return -1;
    for (const auto& g : c->shownColumns())
        if (x >= xo + g.x && x < xo + g.x + g.width) return g.column;
    return -1;
}

void GridArea::resizeEvent(QResizeEvent* e) {
    // The base handler runs first so the viewport already has its new size when layoutParts and
    // the scroll-bar ranges read it.
    QAbstractScrollArea::resizeEvent(e);
    c->layoutParts();
    updateScrollBars();
}

// The rows move either way; the header, the filter editors and the footer
// follow the columns, so only a horizontal scroll touches them (a walk over
// the rows scrolls one row at a time, thousands of times).
void GridArea::scrollContentsBy(int dx, int) {
    viewport()->update();
    if (dx == 0) return;
    c->header->update();
    // The filter editors are child widgets, so they are moved rather than repainted.
    c->filterRow->layoutEditors();
    c->footer->update();
}

void GridArea::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const QRect all = viewport()->rect();
    // The background style has no palette fallback. It shows below the last row and right of the
    // last column.
    CellLook bg = c->look(c->sheet.background);
    p.fillRect(all, bg.background);
    const int rh = c->rowHeight();
    const int rows = static_cast<int>(c->engine.viewRowCount());
    const int first = c->firstRow();
    const int indW = c->indicatorWidth();
    const int right = c->xOrigin() + c->contentWidth();
    CellLook ind = c->look(c->sheet.indicator);
    if (!c->sheet.indicator || !c->sheet.indicator->background) ind.background = palette().color(QPalette::Button);
    // The loop stops at the last view row or at the viewport's bottom, so only visible rows are
    // painted.
    for (int i = 0; first + i < rows && i * rh < all.height(); ++i) {
        const int row = first + i;
        const int y = i * rh;
        // The clip keeps row content, including columns scrolled to the left, out of the indicator
        // column. That column is painted next with clipping off.
        p.setClipRect(QRect(indW, y, all.width() - indW, rh));
        if (c->engine.isGroupRow(static_cast<size_t>(row)))
            paintGroupRow(p, row, y, right);
        else
            paintDataRow(p, row, y);
        p.setClipping(false);
        const QRect ir(0, y, indW, rh);
        drawRaised(p, ir, ind.background);
        paintRowMark(p, row, ir);
        // The focused row is marked by a right-pointing triangle in the indicator's text colour,
        // whether or not the grid has focus.
        if (row == c->focusedRow) {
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

// A group row is indented by its level. The strip to its left takes the group background, and from
// the indent on it takes dataLook's colours, so a focused group row shows the focus colours. It
// fills at least to the viewport's right edge, even past the last column.
void GridArea::paintGroupRow(QPainter& p, int viewRow, int y, int right) {
    const uint32_t gi = c->engine.viewEntry(static_cast<size_t>(viewRow)) & ~Engine::kGroupFlag;
    const auto& g = c->engine.groups()[gi];
    const int rh = c->rowHeight();
    const int xo = c->xOrigin();
    const int indent = c->indentWidth();
    const CellLook l = c->dataLook(viewRow);
    CellLook gl = c->look(c->sheet.group);
    if (!c->sheet.group || !c->sheet.group->background) gl.background = palette().color(QPalette::Button);
    // Example: level 2 with an indent of 20 and xOrigin 0 gives x0 40. The strip 0–40 gets the
    // group colour, the button is centred in 40–60 and the caption starts at 60 + px(2).
    const int x0 = xo + static_cast<int>(g.level) * indent;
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
    // The vertical stroke is drawn only when collapsed, giving "+" for collapsed and "-" for
    // expanded.
    if (!g.expanded) p.drawLine(br.center().x(), br.top() + 2, br.center().x(), br.bottom() - 2);
    p.setPen(l.text);
    p.setFont(l.font);
    // The caption is read from the model's DisplayRole, so painted and model text stay the same.
    const QString caption = c->model->data(c->model->index(viewRow, 0), Qt::DisplayRole).toString();
    p.drawText(QRect(x0 + indent + c->px(2), y, fullRight - x0 - indent, rh),
               Qt::AlignVCenter | Qt::AlignLeft, caption);
    // The bottom line starts at x0, so no line divides the indent strips of nested levels.
    p.setPen(kGridLine);
    p.drawLine(x0, y + rh - 1, fullRight, y + rh - 1);
}

// Cells are cellHeight tall. When a preview column is set, the preview strip lies below them,
// inside the same row.
void GridArea::paintDataRow(QPainter& p, int viewRow, int y) {
    const int rh = c->cellHeight();
    const int xo = c->xOrigin();
    const int vw = viewport()->width();
    const int pad = c->px(3);
    GridModel* m = c->model;
    // While grouped, the indent strip is filled over the full row height, covering the preview
    // line's height too.
    if (c->engine.grouped()) {
        CellLook gl = c->look(c->sheet.group);
        if (!c->sheet.group || !c->sheet.group->background) gl.background = palette().color(QPalette::Button);
        p.fillRect(QRect(xo, y, c->groupIndent(), c->rowHeight()), gl.background);
    }
    if (c->previewCol >= 0) {
        // The preview line under the cells, across the row.
        const int ph = c->previewHeight();
        // The preview spans the content after the group indent, starting where the cells end. Its
        // text is indented px(20) and elided at the right.
        const QRect pr(xo + c->groupIndent(), y + rh, c->contentWidth() - c->groupIndent(), ph);
        p.fillRect(pr, c->q->previewData(viewRow, Qt::BackgroundRole).value<QBrush>().color());
        p.setFont(c->q->previewData(viewRow, Qt::FontRole).value<QFont>());
        p.setPen(c->q->previewData(viewRow, Qt::ForegroundRole).value<QBrush>().color());
        const QRect tr = pr.adjusted(c->px(20), 0, -pad, 0);
        p.drawText(tr, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(p.font()).elidedText(c->q->previewData(viewRow, Qt::DisplayRole).toString(),
                                                     Qt::ElideRight, tr.width()));
        p.setPen(kGridLine);
        p.drawLine(pr.left(), pr.bottom(), pr.right(), pr.bottom());
    }
    for (const auto& g : c->shownColumns()) {
        const QRect r(xo + g.x, y, g.width, rh);
        // Cells entirely behind the indicator or past the viewport are skipped. The clip set by
        // paintEvent trims the cells that are partly visible.
        if (r.right() < c->indicatorWidth() || r.left() > vw) continue;
        const QModelIndex idx = m->index(viewRow, g.column);
        // Every cell property comes from the model's roles, so model and painting agree on
        // colours, font, alignment and text.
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
        // The highlight length is capped at the shown, possibly elided, text. A search of "Bu" on
        // "Bucharest" gives 2, and no search gives 0.
        const int inc = std::min(static_cast<int>(shown.size()), m->data(idx, IncSearchLengthRole).toInt());
        if (inc > 0) {
            // The highlight starts where the aligned text starts: the padded left edge, or for
            // right-aligned text the right edge less the text width. With tr.right() 99 and a
            // width of 40 that is x 60. The rest of the text is then drawn left-aligned just after
            // the highlight.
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
        // Each cell draws only its right and bottom borders, so neighbouring cells share one line.
        p.setPen(kGridLine);
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        // The dotted frame is drawn only while the grid has focus. It sits one pixel inside the
        // borders, in the cell's text colour.
        if (viewRow == c->focusedRow && g.column == c->focusedCol && c->hasFocus) {
            QPen pen(fg);
            pen.setStyle(Qt::DotLine);
            p.setPen(pen);
            p.drawRect(r.adjusted(1, 1, -2, -2));
        }
    }
}

// Arrow and page keys move the focused row or column. Enter and Left/Right act on group rows.
// Backspace and Escape edit the incremental search. Other printable keys without Ctrl extend it,
// and anything left over goes to QAbstractScrollArea.
void GridArea::keyPressEvent(QKeyEvent* e) {
    const int rows = static_cast<int>(c->engine.viewRowCount());
    const int row = c->focusedRow;
    const bool ctrl = (e->modifiers() & Qt::ControlModifier) != 0;
    const bool onGroup = row >= 0 && c->engine.isGroupRow(static_cast<size_t>(row));
    switch (e->key()) {
    case Qt::Key_Down:
        if (row + 1 < rows) c->setFocus(row + 1, true);
        return;
    case Qt::Key_Up:
        if (row > 0) c->setFocus(row - 1, true);
        return;
    case Qt::Key_PageDown:
        // With no focused row (-1), paging counts from row 0. Example: 100 rows and a 20-row page:
        // -1 goes to 20, and 90 is clamped to 99.
        if (rows > 0) c->setFocus(std::min(rows - 1, std::max(0, row) + c->pageRows()), true);
        return;
    case Qt::Key_PageUp:
        if (rows > 0) c->setFocus(std::max(0, row - c->pageRows()), true);
        return;
    case Qt::Key_Home:
        // With Ctrl, Home and End go to the first or last row; without it, to the first or last
        // shown column.
        if (ctrl) {
            if (rows > 0) c->setFocus(0, true);
        } else if (!c->shownColumns().empty()) {
            c->q->setFocusedColumn(c->shownColumns().front().column);
        }
        return;
    case Qt::Key_End:
        if (ctrl) {
            if (rows > 0) c->setFocus(rows - 1, true);
        } else if (!c->shownColumns().empty()) {
            c->q->setFocusedColumn(c->shownColumns().back().column);
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (onGroup) {
            // Enter toggles a group row; Left and Right below set its state outright, collapsing
            // or expanding.
            c->q->setGroupExpanded(row, !c->engine.groups()[c->engine.viewEntry(static_cast<size_t>(row)) & ~Engine::kGroupFlag].expanded);
            return;
        }
        c->nextCell();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const bool right = e->key() == Qt::Key_Right;
        if (onGroup) {
            c->q->setGroupExpanded(row, right);
            return;
        }
        const auto shown = c->shownColumns();
        size_t pos = 0;
        while (pos < shown.size() && shown[pos].column != c->focusedCol) ++pos;
        if (pos >= shown.size()) pos = 0;
        if (right && pos + 1 < shown.size()) c->q->setFocusedColumn(shown[pos + 1].column);
        if (!right && pos > 0 && pos <= shown.size()) c->q->setFocusedColumn(shown[pos - 1].column);
        return;
    }
    // Both the model signal and a viewport update are needed, because the viewport draws itself
    // from the model's roles.
    case Qt::Key_Backspace:
        if (!c->incSearch.isEmpty()) {
            c->incSearch.chop(1);
            c->model->rowChanged(c->focusedRow);
            viewport()->update();
        }
        return;
    case Qt::Key_Escape:
        if (!c->incSearch.isEmpty()) {
            c->incSearch.clear();
            c->model->rowChanged(c->focusedRow);
            viewport()->update();
            return;
        }
        // Escape with no search text falls through to the base handler.
        break;
    default: break;
    }
    const QString text = e->text();
    // Ctrl combinations are kept out of the search so that shortcuts are not typed into it.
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
    // A click on the indicator column only focuses the row. Below the last row nothing happens
    // beyond taking the keyboard focus.
    if (row < 0 || pos.x() < c->indicatorWidth()) {
        if (row >= 0) c->setFocus(row, true);
        return;
    }
    if (c->engine.isGroupRow(static_cast<size_t>(row))) {
        const auto& g = c->engine.groups()[c->engine.viewEntry(static_cast<size_t>(row)) & ~Engine::kGroupFlag];
        const int x0 = c->xOrigin() + static_cast<int>(g.level) * c->indentWidth();
        // Only the button cell, one indent wide at the group's level, toggles. A click anywhere
        // else on a group row just focuses it.
        if (pos.x() >= x0 && pos.x() < x0 + c->indentWidth()) {
            c->setFocus(row, true);
            c->q->setGroupExpanded(row, !g.expanded);
            return;
        }
        c->setFocus(row, true);
        return;
    }
    const int col = columnAt(pos.x());
    // Changing column drops the search text, which belongs to the focused cell. The focused row is
    // repainted so its old frame and highlight disappear.
    if (col >= 0 && col != c->focusedCol) {
        c->focusedCol = col;
        c->incSearch.clear();
        if (c->focusedRow >= 0) c->model->rowChanged(c->focusedRow);
    }
    c->setFocus(row, true);
}

void GridArea::mouseDoubleClickEvent(QMouseEvent* e) {
    const int row = rowAt(e->position().toPoint().y());
    // A double-click anywhere on a group row toggles it. On data rows it does nothing.
    if (row >= 0 && c->engine.isGroupRow(static_cast<size_t>(row))) {
        const auto& g = c->engine.groups()[c->engine.viewEntry(static_cast<size_t>(row)) & ~Engine::kGroupFlag];
        c->q->setGroupExpanded(row, !g.expanded);
    }
}

void GridArea::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    // The dotted focus frame depends on focus, so the rows are repainted whenever it is gained or
    // lost.
    viewport()->update();
}

void GridArea::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    viewport()->update();
}

// ---------------------------------------------------------------------------
// HeaderBar

HeaderBar::HeaderBar(GridCore* core, QWidget* parent) : QWidget(parent), c(core) {
    setObjectName(QStringLiteral("header"));
    // Tracking lets mouseMoveEvent run with no button held, so the resize cursor can follow the
    // column edges.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Returns the position among the shown columns, not the model column.
int HeaderBar::sectionAt(int x) const {
    const int xo = c->xOrigin();
    if (x < c->indicatorWidth()) return -1;
    const auto shown = c->shownColumns();
    for (size_t i = 0; i < shown.size(); ++i)
        if (x >= xo + shown[i].x && x < xo + shown[i].x + shown[i].width) return static_cast<int>(i);
    return -1;
}

// Edges are checked from the last backwards with a tolerance of at least two pixels, so when edges
// crowd together the rightmost wins. Edges scrolled behind the indicator are ignored. The result
// is a position among the shown columns.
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

// Returns the index in visual before which a dropped column goes: before the first shown column
// whose midpoint lies right of x, or visual.size() past them all. With columns at 0–100 and
// 100–160, x 120 is left of the second midpoint (130), so it returns the second column's index.
int HeaderBar::insertPosAt(int x) const {
    const int xo = c->xOrigin();
    for (const auto& g : c->shownColumns()) {
        if (x < xo + g.x + g.width / 2) {
            const auto it = std::find(c->visual.begin(), c->visual.end(), g.column);
            return static_cast<int>(it - c->visual.begin());
        }
    }
    return static_cast<int>(c->visual.size());
}

void HeaderBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QAbstractItemModel* m = c->model;
    // The colours are read from section 0 because every section looks alike. With no columns
    // headerData has nothing to give, so the fill and text fall back to the palette and the header
    // style.
    const QColor bg = m->headerData(0, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color();
    CellLook head = c->look(c->sheet.header);
    const QColor fg = c->cols.empty() ? head.text : m->headerData(0, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color();
    p.fillRect(rect(), c->cols.empty() ? palette().color(QPalette::Button) : bg);
    const int indW = c->indicatorWidth();
    const int xo = c->xOrigin();
    const int h = height();
    p.setClipRect(QRect(indW, 0, width() - indW, h));
    // A blank raised cell over the group indent keeps the header aligned with the rows.
    if (c->groupIndent() > 0) drawRaised(p, QRect(xo, 0, c->groupIndent(), h), bg);
    for (const auto& g : c->shownColumns()) {
        const QRect r(xo + g.x, 0, g.width, h);
        if (r.right() < indW || r.left() > width()) continue;
        drawRaised(p, r, bg);
        p.setFont(m->headerData(g.column, Qt::Horizontal, Qt::FontRole).value<QFont>());
        p.setPen(fg);
        const int order = m->headerData(g.column, Qt::Horizontal, SortOrderRole).toInt();
        // Arrow space is reserved only on the sorted column.
        const int arrow = order >= 0 ? c->px(14) : 0;
        const QRect tr = r.adjusted(c->px(4), 0, -c->px(3) - arrow, 0);
        p.drawText(tr, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(p.font()).elidedText(c->headerText(g.column), Qt::ElideRight, tr.width()));
        if (order >= 0) drawSortArrow(p, r.adjusted(0, 0, -c->px(2), 0), order == Qt::AscendingOrder, fg, c->px(7));
    }
    // While a drag stays in the band around the header, a two-pixel marker shows where the column
    // would land.
    if (dragging_ && dropX_ >= 0) {
        p.fillRect(QRect(dropX_ - 1, 0, std::max(2, c->px(2)), h), fg);
    }
    p.setClipping(false);
    // The indicator corner is painted last and unclipped, over anything scrolled beneath it.
    drawRaised(p, QRect(0, 0, indW, h), bg);
}

void HeaderBar::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const QPoint pos = e->position().toPoint();
    const int edge = edgeAt(pos.x());
    // Near an edge a press starts a resize, taking precedence over a section press. It records the
    // column, the start x and the start width.
    if (edge >= 0) {
        const auto shown = c->shownColumns();
        resizing_ = shown[static_cast<size_t>(edge)].column;
        resizeStartX_ = pos.x();
        resizeStartW_ = shown[static_cast<size_t>(edge)].width;
        return;
    }
    const int s = sectionAt(pos.x());
    if (s < 0) return;
    // pressed_ holds the model column; the release decides between a click and a drag.
    pressed_ = c->shownColumns()[static_cast<size_t>(s)].column;
    pressPos_ = pos;
    dragging_ = false;
}

void HeaderBar::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    if (resizing_ >= 0) {
        // The new width is the start width plus the pointer's travel. Start 80, pressed at 200,
        // now at 230 gives 110.
        c->q->setColumnWidth(resizing_, resizeStartW_ + pos.x() - resizeStartX_);
        return;
    }
    if (pressed_ < 0) {
        // Without a press the move only switches the cursor near edges.
        setCursor(edgeAt(pos.x()) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
        return;
    }
    if (!dragging_ && (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance())
        dragging_ = true;
    if (!dragging_) return;
    const QPoint global = mapToGlobal(pos);
    const bool overBox = c->groupBox->rect().contains(c->groupBox->mapFromGlobal(global));
    c->groupBox->setDropHint(overBox);
    // The band runs from one header height above the header to two below its top. Outside it, and
    // over the group box, no marker is shown. The marker sits at the left edge of the first shown
    // column at or after the insert position, or at the content's right end.
    if (!overBox && pos.y() >= -height() && pos.y() < 2 * height()) {
        const int at = insertPosAt(pos.x());
        int x = c->xOrigin() + c->contentWidth();
        for (const auto& g : c->shownColumns()) {
            const auto it = std::find(c->visual.begin(), c->visual.end(), g.column);
            if (static_cast<int>(it - c->visual.begin()) >= at) {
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
        c->groupBox->setDropHint(false);
        const QPoint global = mapToGlobal(pos);
        // A drop on the group box groups by the column. A drop in the band moves it, and any other
        // drop does nothing.
        if (c->groupBox->rect().contains(c->groupBox->mapFromGlobal(global))) {
            c->q->groupByColumn(column);
        } else if (pos.y() >= -height() && pos.y() < 2 * height()) {
            int at = insertPosAt(pos.x());
            const auto it = std::find(c->visual.begin(), c->visual.end(), column);
            // The insert position counts slots with the dragged column still present. When it sits
            // before that position, removing it shifts the target left by one: in [A,B,C,D],
            // dropping A before D gives 3, so 2 is passed.
            if (static_cast<int>(it - c->visual.begin()) < at) --at;
            c->q->moveColumn(column, at);
        }
        update();
        return;
    }
    // A release without a drag toggles the sort, passing whether Ctrl was held.
    c->toggleSort(column, (e->modifiers() & Qt::ControlModifier) != 0);
}

void HeaderBar::leaveEvent(QEvent*) {
    // The resize cursor is kept while a press is in progress.
    if (pressed_ < 0 && resizing_ < 0) unsetCursor();
}

// ---------------------------------------------------------------------------
// FilterRow

FilterRow::FilterRow(GridCore* core, QWidget* parent) : QWidget(parent), c(core) {
    setObjectName(QStringLiteral("filterRow"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The container starts right of the indicator, so editors scrolled to the left are clipped by
    // it instead of covering the corner.
    auto* cells = new QWidget(this);
    cells->setObjectName(QStringLiteral("filterCells"));
}

void FilterRow::addEditor(int column) {
    // The container is found by its object name, which the constructor set.
    auto* cells = findChild<QWidget*>(QStringLiteral("filterCells"), Qt::FindDirectChildrenOnly);
    auto* ed = new FilterEdit(c, column, cells);
    ed->setObjectName(QStringLiteral("filter_") + c->cols[static_cast<size_t>(column)].field);
    ed->setFrame(false);
    // The grid is one stop of the window's Tab order (its rows); the filter
    // editors take the focus by a click, or from the rows with the keys.
    ed->setFocusPolicy(Qt::ClickFocus);
    ed->setToolTip(QStringLiteral("Filtru: ") + c->headerText(column));
    c->cols[static_cast<size_t>(column)].editor = ed;
    // textEdited fires only on user edits; clearing by Escape is reported separately in
    // FilterEdit. Passing the editor as context drops the connection along with it.
    QObject::connect(ed, &QLineEdit::textEdited, ed,
                     [core = c, column](const QString& text) { core->filterEdited(column, text); });
    layoutEditors();
}

// Each shown column's editor sits over its column, shifted by the container's offset. It is one
// pixel narrower and shorter, so the grid-line fill shows as borders. Editors of columns not shown
// are hidden. A horizontal scroll and each added editor run this again.
void FilterRow::layoutEditors() {
    auto* cells = findChild<QWidget*>(QStringLiteral("filterCells"), Qt::FindDirectChildrenOnly);
    if (!cells) return;
    const int indW = c->indicatorWidth();
    cells->setGeometry(indW, 0, std::max(0, width() - indW), height());
    const int xo = c->xOrigin() - indW;
    std::vector<bool> placed(c->cols.size(), false);
    for (const auto& g : c->shownColumns()) {
        QLineEdit* ed = c->cols[static_cast<size_t>(g.column)].editor;
        if (!ed) continue;
        ed->setGeometry(xo + g.x, 0, g.width - 1, height() - 1);
        ed->show();
        placed[static_cast<size_t>(g.column)] = true;
    }
    for (size_t col = 0; col < c->cols.size(); ++col)
        if (!placed[col] && c->cols[col].editor) c->cols[col].editor->hide();
}

void FilterRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The grid-line colour fills the row; it is what shows between the editors.
    p.fillRect(rect(), kGridLine);
    CellLook ind = c->look(c->sheet.indicator);
    if (!c->sheet.indicator || !c->sheet.indicator->background) ind.background = palette().color(QPalette::Button);
    const QRect corner(0, 0, c->indicatorWidth(), height());
    drawRaised(p, corner, ind.background);
    // A funnel in the corner marks the row of filters.
    const int s = std::max(4, c->px(5));
    const QPoint m = corner.center();
    QPainterPath funnel;
    funnel.moveTo(m.x() - s, m.y() - s);
    funnel.lineTo(m.x() + s, m.y() - s);
    funnel.lineTo(m.x() + 1, m.y());
    funnel.lineTo(m.x() + 1, m.y() + s);
    funnel.lineTo(m.x() - 1, m.y() + s);
    funnel.lineTo(m.x() - 1, m.y());
    funnel.closeSubpath();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(funnel, ind.text);
    p.restore();
}

// ---------------------------------------------------------------------------
// FooterBar

FooterBar::FooterBar(GridCore* core, QWidget* parent) : QWidget(parent), c(core) {
    setObjectName(QStringLiteral("footer"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The padded column rectangle is returned as is, unless the column is a sum whose text is wider.
// Then it is widened leftwards, keeping its right edge: padded 100–179 with a 120-wide text gives
// 60–179.
QRect FooterBar::footerTextRect(const GridCore::Geo& g, const QString& text, const QFontMetrics& fm) const {
    const int pad = c->px(3);
    const QRect tr = QRect(c->xOrigin() + g.x, 0, g.width, height()).adjusted(pad, 0, -pad, 0);
    if (!c->cols[static_cast<size_t>(g.column)].sum) return tr;
    const int need = fm.horizontalAdvance(text);
    return need <= tr.width() ? tr : QRect(tr.right() + 1 - need, tr.top(), need, tr.height());
}

void FooterBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The footer looks the same in every column, so its colours and font are read once, from
    // column 0.
    const QColor bg = c->q->footerData(0, Qt::BackgroundRole).value<QBrush>().color();
    const QColor fg = c->q->footerData(0, Qt::ForegroundRole).value<QBrush>().color();
    const QFont font = c->q->footerData(0, Qt::FontRole).value<QFont>();
    p.fillRect(rect(), bg);
    const int indW = c->indicatorWidth();
    const int xo = c->xOrigin();
    const int pad = c->px(3);
    p.setClipRect(QRect(indW, 0, width() - indW, height()));
    p.setFont(font);
    const QFontMetrics fm(font);
    for (const auto& g : c->shownColumns()) {
        const QRect r(xo + g.x, 0, g.width, height());
        const QString text = c->q->footerText(g.column);
        const QRect tr = footerTextRect(g, text, fm);
        // A column is skipped only when both its cell and its widened text lie outside the visible
        // strip.
        if (std::max(r.right(), tr.right()) < indW || std::min(r.left(), tr.left()) > width()) continue;
        p.setPen(kGridLine);
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        // The column line is drawn even when the text is empty.
        if (text.isEmpty()) continue;
        const bool sum = c->cols[static_cast<size_t>(g.column)].sum;
        if (sum) {
            // A total is shown whole: wider than its column, it covers the
            // cells on its left.
            if (tr.left() < r.left() + pad) p.fillRect(QRect(tr.left() - pad, 1, r.left() + pad - tr.left() + pad, height() - 1), bg);
            p.setPen(fg);
            p.drawText(tr, Qt::AlignVCenter | Qt::AlignRight, text);
            continue;
        }
        p.setPen(fg);
        p.drawText(tr, Qt::AlignVCenter | Qt::AlignLeft, fm.elidedText(text, Qt::ElideRight, tr.width()));
    }
    p.setClipping(false);
    p.setPen(kGridLine);
    p.drawLine(0, 0, width(), 0);
    CellLook ind = c->look(c->sheet.indicator);
    if (!c->sheet.indicator || !c->sheet.indicator->background) ind.background = palette().color(QPalette::Button);
    drawRaised(p, QRect(0, 0, indW, height()), ind.background);
}

// ---------------------------------------------------------------------------
// FilterBox

FilterBox::FilterBox(GridCore* core, QWidget* parent) : QWidget(parent), c(core) {
    setObjectName(QStringLiteral("filterBox"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(c->px(4), c->px(2), c->px(4), c->px(2));
    layout->setSpacing(c->px(6));
    clear_ = new QToolButton(this);
    clear_->setObjectName(QStringLiteral("filterClear"));
    clear_->setText(QStringLiteral("\u2715"));
    clear_->setToolTip(QStringLiteral("Sterge filtrul"));
    clear_->setAutoRaise(true);
    clear_->setFocusPolicy(Qt::NoFocus);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("filterText"));
    text_->setTextFormat(Qt::PlainText);
    layout->addWidget(clear_);
    layout->addWidget(text_, 1);
    // The clear button calls clearFilters through q. setVisible(false) keeps the box hidden until
    // refresh finds a description.
    QObject::connect(clear_, &QToolButton::clicked, this, [core = c] { core->q->clearFilters(); });
    setVisible(false);
}

void FilterBox::refresh() {
    const QString text = c->q->filterDescription();
    CellLook l = c->look(c->sheet.filterBox);
    if (!c->sheet.filterBox || !c->sheet.filterBox->background) l.background = palette().color(QPalette::Window);
    // The style reaches the box through its palette: Window and WindowText, plus ButtonText for
    // the clear button's glyph. The palette is set only when it differs, so repeated refreshes
    // cause no palette changes.
    if (palette().color(QPalette::Window) != l.background || palette().color(QPalette::WindowText) != l.text) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, l.background);
        pal.setColor(QPalette::WindowText, l.text);
        pal.setColor(QPalette::ButtonText, l.text);
        setPalette(pal);
    }
    if (text_->font() != l.font) text_->setFont(l.font);
    if (text_->text() != text) text_->setText(text);
    // isHidden() equal to !text.isEmpty() means the box is in the wrong state. It is shown exactly
    // when there is a description.
    if (isHidden() == !text.isEmpty()) setVisible(!text.isEmpty());
}

void FilterBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // paintEvent paints the palette's Window, so the background set by refresh is what appears.
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.setPen(kGridLine);
    p.drawLine(0, 0, width(), 0);
}

// ---------------------------------------------------------------------------
// NavigatorBar

NavigatorBar::NavigatorBar(GridCore* core, QWidget* parent) : QWidget(parent), c(core) {
    setObjectName(QStringLiteral("navigator"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(c->px(2), c->px(2), c->px(2), c->px(2));
    layout->setSpacing(c->px(1));
    auto button = [this, layout](const char* name, const QString& text, const QString& tip) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(tip);
        b->setAutoRaise(true);
        // Buttons never take focus, so clicking them leaves the keyboard with the rows.
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
        return b;
    };
    first_ = button("navFirst", QStringLiteral("|\u25C0"), QStringLiteral("Prima inregistrare"));
    priorPage_ = button("navPriorPage", QStringLiteral("\u25C0\u25C0"), QStringLiteral("Pagina anterioara"));
    prior_ = button("navPrior", QStringLiteral("\u25C0"), QStringLiteral("Inregistrarea anterioara"));
    next_ = button("navNext", QStringLiteral("\u25B6"), QStringLiteral("Inregistrarea urmatoare"));
    nextPage_ = button("navNextPage", QStringLiteral("\u25B6\u25B6"), QStringLiteral("Pagina urmatoare"));
    last_ = button("navLast", QStringLiteral("\u25B6|"), QStringLiteral("Ultima inregistrare"));
    info_ = new QLabel(this);
    info_->setObjectName(QStringLiteral("navInfo"));
    layout->addSpacing(c->px(8));
    layout->addWidget(info_);
    layout->addStretch(1);
    GridCore* const gc = c;
    QObject::connect(first_, &QToolButton::clicked, this, [gc] { gc->q->focusFirstRow(); });
    QObject::connect(prior_, &QToolButton::clicked, this, [gc] { gc->q->focusPriorRow(); });
    QObject::connect(next_, &QToolButton::clicked, this, [gc] { gc->q->focusNextRow(); });
    QObject::connect(last_, &QToolButton::clicked, this, [gc] { gc->q->focusLastRow(); });
    // The page buttons compute the same targets as PageUp and PageDown in GridArea::keyPressEvent.
    QObject::connect(priorPage_, &QToolButton::clicked, this, [gc] {
        const int rows = static_cast<int>(gc->engine.viewRowCount());
        if (rows > 0) gc->setFocus(std::max(0, gc->focusedRow - gc->pageRows()), true);
    });
    QObject::connect(nextPage_, &QToolButton::clicked, this, [gc] {
        const int rows = static_cast<int>(gc->engine.viewRowCount());
        if (rows > 0) gc->setFocus(std::min(rows - 1, std::max(0, gc->focusedRow) + gc->pageRows()), true);
    });
    // Called at construction so the label and button states are right before the first move.
    refresh();
}

void NavigatorBar::refresh() {
    // The label is sized before its text is set, so the new text never changes the layout.
    fitInfo();
    const QString text = c->q->infoText();
    if (info_->text() != text) info_->setText(text);
    // Whether a data row lies before or after the focus, in the order shown.
    const auto& vis = c->engine.visible();
    long before = -1, after = -1;   // index in visible() of the rows on either side
    const long idx = c->dataIndexOfFocus();
    if (idx >= 0) {
        before = idx - 1;
        after = idx + 1;
    } else if (c->focusedRow >= 0) {
        const uint32_t e = c->engine.viewEntry(static_cast<size_t>(c->focusedRow));
        const auto first = static_cast<long>(c->engine.groups()[e & ~Engine::kGroupFlag].first);
        before = first - 1;
        after = first;
    }
    const bool hasBefore = before >= 0;
    const bool hasAfter = after >= 0 && after < static_cast<long>(vis.size());
    first_->setEnabled(hasBefore);
    priorPage_->setEnabled(hasBefore);
    prior_->setEnabled(hasBefore);
    next_->setEnabled(hasAfter);
    nextPage_->setEnabled(hasAfter);
    last_->setEnabled(hasAfter);
}

// The record number changes at every move of the focus. The label keeps one
// fixed size, wide enough for any position up to the count, so that a new
// number repaints the label alone: a label whose size may change lays the
// navigator, and the window above it, out again at every step. The size is
// measured again only when the count or the font changes.
void NavigatorBar::fitInfo() {
    const QString count = QString::number(c->q->filteredRecordCount());
    const QFont font = info_->font();
    if (count == fittedCount_ && font == fittedFont_) return;
    fittedCount_ = count;
    fittedFont_ = font;
    const QFontMetrics fm(font);
    // The width is the widest of "-" and of strings of each repeated digit, as long as the count.
    // For a count of 250 that is "000" to "999", which covers every position with that many digits
    // whichever digit is widest in the font.
    int width = fm.horizontalAdvance(c->infoTextAt(QStringLiteral("-")));
    for (char digit = '0'; digit <= '9'; ++digit)
        width = std::max(width, fm.horizontalAdvance(c->infoTextAt(QString(count.size(), QLatin1Char(digit)))));
    const QMargins m = info_->contentsMargins();
    // The slack adds the label's margin on both sides plus px(2).
    const int slack = 2 * info_->margin() + c->px(2);
    info_->setFixedSize(width + m.left() + m.right() + slack, fm.height() + m.top() + m.bottom() + 2 * info_->margin());
}

}  // namespace grid
