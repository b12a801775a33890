// What the data grid's parts draw alike (grid_paint.cpp).
#pragma once

#include <QColor>
#include <QPainter>
#include <QRect>

namespace grid {

// The lines between cells.
inline const QColor kGridLine(0xC0, 0xC0, 0xC0);

// A triangle at the right of r pointing up (ascending) or down.
void drawSortArrow(QPainter& p, const QRect& r, bool ascending, const QColor& color, int size);
// A cell filled with bg and edged light above and left, dark below and right.
void drawRaised(QPainter& p, const QRect& r, const QColor& bg);

}  // namespace grid
