// The data grid's footer: the record count and the sums under their columns.
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

#include "grid/internal/grid_model.h"
#include "grid/internal/grid_paint.h"
#include "grid/internal/grid_parts.h"

namespace grid {

FooterBar::FooterBar(GridCore* core, QWidget* parent) : QWidget(parent), c(core) {
    setObjectName(QStringLiteral("footer"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Padded column rect; for a sum the right edge stays and the rect grows left to the text's full
// width: an 80 px column with 3 px padding leaves 74, so a sum 100 px wide starts 26 px left of
// the padded left edge.
QRect FooterBar::footerTextRect(const GridCore::Geo& g, const QString& text, const QFontMetrics& fm) const {
    const int pad = c->px(3);
    const QRect tr = QRect(c->xOrigin() + g.x, 0, g.width, height()).adjusted(pad, 0, -pad, 0);
    if (!c->isSumColumn(g.column)) return tr;
    const int need = fm.horizontalAdvance(text);
    return need <= tr.width() ? tr : QRect(tr.right() + 1 - need, tr.top(), need, tr.height());
}

void FooterBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The whole bar takes column 0's colours and font from footerData.
    const QColor bg = c->grid().footerData(0, Qt::BackgroundRole).value<QBrush>().color();
    const QColor fg = c->grid().footerData(0, Qt::ForegroundRole).value<QBrush>().color();
    const QFont font = c->grid().footerData(0, Qt::FontRole).value<QFont>();
    p.fillRect(rect(), bg);
    const int indW = c->indicatorWidth();
    const int xo = c->xOrigin();
    const int pad = c->px(3);
    // Clipping off the indicator keeps horizontally scrolled cells from painting over it.
    p.setClipRect(QRect(indW, 0, width() - indW, height()));
    p.setFont(font);
    const QFontMetrics fm(font);
    for (const auto& g : c->shownColumns()) {
        const QRect r(xo + g.x, 0, g.width, height());
        const QString text = c->grid().footerText(g.column);
        const QRect tr = footerTextRect(g, text, fm);
        // Columns whose cell and text both lie outside the bar are skipped.
        if (std::max(r.right(), tr.right()) < indW || std::min(r.left(), tr.left()) > width()) continue;
        p.setPen(kGridLine);
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        if (text.isEmpty()) continue;
        const bool sum = c->isSumColumn(g.column);
        if (sum) {
            // A total is shown whole: wider than its column, it covers the
            // cells on its left.
            if (tr.left() < r.left() + pad) p.fillRect(QRect(tr.left() - pad, 1, r.left() + pad - tr.left() + pad, height() - 1), bg);
            p.setPen(fg);
            p.drawText(tr, Qt::AlignVCenter | Qt::AlignRight, text);
            continue;
        }
        p.setPen(fg);
        // Texts that are not sums are cut with an ellipsis to fit their column.
        p.drawText(tr, Qt::AlignVCenter | Qt::AlignLeft, fm.elidedText(text, Qt::ElideRight, tr.width()));
    }
    // Clipping ends so the top line spans the full width and the indicator corner can be drawn.
    p.setClipping(false);
    p.setPen(kGridLine);
    p.drawLine(0, 0, width(), 0);
    CellLook ind = c->look(c->sheet().indicator);
    if (!c->sheet().indicator || !c->sheet().indicator->background) ind.background = palette().color(QPalette::Button);
    drawRaised(p, QRect(0, 0, indW, height()), ind.background);
}

}  // namespace grid
