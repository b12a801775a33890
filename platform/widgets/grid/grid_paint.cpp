// What the data grid's parts draw alike: raised cells and sort arrows.
#include "grid/internal/grid_paint.h"

#include <QPainterPath>

namespace grid {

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
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path, color);
    p.restore();
}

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

}  // namespace grid
