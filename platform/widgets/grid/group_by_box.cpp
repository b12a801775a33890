// The data grid's group-by box: a chip per group column (a click turns its
// order round, a drag out of the box ungroups it), and the place a header is
// dropped to group by its column.
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "grid/internal/grid_model.h"
#include "grid/internal/grid_paint.h"
#include "grid/internal/grid_parts.h"

namespace grid {

GroupByBox::GroupByBox(GridCore* core, QWidget* parent) : QWidget(parent), c(core) {
    setObjectName(QStringLiteral("groupByBox"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString GroupByBox::hintText() {
    return QStringLiteral("Trageti aici antetul unei coloane pentru a grupa dupa ea");
}

// The height follows the header height plus a margin, so chips placed px(6) from the top fit.
QSize GroupByBox::sizeHint() const {
    return QSize(c->px(200), c->headerHeight() + c->px(12));
}

// Repaints only on a real change, because the header bar calls this on every drag move.
void GroupByBox::setDropHint(bool on) {
    if (dropHint_ == on) return;
    dropHint_ = on;
    update();
}

// Chips are laid out from px(6) on the left, each as wide as its caption plus px(26) for padding
// and the arrow, with px(8) gaps. They are measured in the header font that paintEvent draws
// captions with. An out-of-range level returns an empty rect.
QRect GroupByBox::chipRect(int level) const {
    const QFontMetrics fm(c->look(c->sheet().header).font);
    int x = c->px(6);
    const auto& levels = c->engine().grouping();
    for (int l = 0; l < static_cast<int>(levels.size()); ++l) {
        const int w = fm.horizontalAdvance(c->headerText(static_cast<int>(levels[static_cast<size_t>(l)].column))) +
                      c->px(26);
        if (l == level) return QRect(x, c->px(6), w, c->headerHeight());
        x += w + c->px(8);
    }
    return {};
}

// Returns the index of the chip under p, or -1 when p is over no chip.
int GroupByBox::chipAt(const QPoint& p) const {
    for (int l = 0; l < static_cast<int>(c->engine().grouping().size()); ++l)
        if (chipRect(l).contains(p)) return l;
    return -1;
}

void GroupByBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    CellLook box = c->look(c->sheet().groupByBox);
    // Without a background in the box style, the palette's Dark colour is used.
    if (!c->sheet().groupByBox || !c->sheet().groupByBox->background)
        box.background = palette().color(QPalette::Dark);
    p.fillRect(rect(), box.background);
    const auto& levels = c->engine().grouping();
    // The hint text is drawn only while nothing is grouped.
    if (levels.empty()) {
        p.setFont(box.font);
        p.setPen(box.text);
        p.drawText(rect().adjusted(c->px(8), 0, -c->px(8), 0), Qt::AlignVCenter | Qt::AlignLeft,
                   hintText());
    }
    CellLook head = c->look(c->sheet().header);
    if (!c->sheet().header || !c->sheet().header->background) head.background = palette().color(QPalette::Button);
    if (!c->sheet().header || !c->sheet().header->textColor) head.text = palette().color(QPalette::ButtonText);
    for (int l = 0; l < static_cast<int>(levels.size()); ++l) {
        const QRect r = chipRect(l);
        if (l > 0) {
            // A connector from the previous chip.
            const QRect prev = chipRect(l - 1);
            p.setPen(box.text);
            p.drawLine(prev.right(), r.center().y(), r.left(), r.center().y());
        }
        drawRaised(p, r, head.background);
        p.setFont(head.font);
        p.setPen(head.text);
        // The right inset of px(16) keeps the caption clear of the sort arrow.
        p.drawText(r.adjusted(c->px(5), 0, -c->px(16), 0), Qt::AlignVCenter | Qt::AlignLeft,
                   c->headerText(static_cast<int>(levels[static_cast<size_t>(l)].column)));
        drawSortArrow(p, r, levels[static_cast<size_t>(l)].order == SortOrder::Ascending, head.text,
                      c->px(7));
    }
    // A dashed frame is drawn while a header drag hovers over the box.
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
    // A press that misses every chip stores -1, so move and release ignore the gesture.
    pressLevel_ = chipAt(e->position().toPoint());
    pressPos_ = e->position().toPoint();
    dragging_ = false;
}

void GroupByBox::mouseMoveEvent(QMouseEvent* e) {
    if (pressLevel_ < 0) return;
    // Once the threshold is passed, dragging_ stays set until release. Without mouse tracking,
    // move events arrive only while a button is held.
    if ((e->position().toPoint() - pressPos_).manhattanLength() >= QApplication::startDragDistance())
        dragging_ = true;
}

void GroupByBox::mouseReleaseEvent(QMouseEvent* e) {
    if (pressLevel_ < 0 || e->button() != Qt::LeftButton) return;
    const auto levels = c->engine().grouping();
    const int level = pressLevel_;
    pressLevel_ = -1;
    // A level saved at press may no longer exist if the grouping changed before release, so it is
    // checked against the current count.
    if (level >= static_cast<int>(levels.size())) return;
    const int column = static_cast<int>(levels[static_cast<size_t>(level)].column);
    if (dragging_) {
        dragging_ = false;
        // Dropped outside the box: the column leaves the grouping.
        if (!rect().contains(e->position().toPoint())) c->grid().ungroupColumn(column);
        return;
    }
    // A click turns the group order round.
    c->grid().groupByColumn(column, levels[static_cast<size_t>(level)].order == SortOrder::Ascending
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder);
}

}  // namespace grid
