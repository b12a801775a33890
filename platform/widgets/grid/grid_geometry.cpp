// The data grid's sizes and places: rows, headers and bars from the fonts and
// the styles, the columns shown and where they lie, and what of the rows the
// viewport shows. Sizes are for 96 dpi, scaled to the display.
#include <QFontMetrics>
#include <QScrollBar>

#include <algorithm>

#include "grid/internal/grid_core.h"
#include "grid/internal/grid_parts.h"

namespace grid {

// Rounds to the nearest pixel; for example, at scale 1.25, px(6) is 7.5 + 0.5, truncated to 8.
int GridCore::px(int at96) const { return static_cast<int>(at96 * scale_ + 0.5); }

int GridCore::indicatorWidth() const { return px(14); }

int GridCore::rowHeight() const { return cellHeight() + previewHeight(); }

int GridCore::previewHeight() const {
    if (previewCol_ < 0) return 0;
    return QFontMetrics(previewLook().font).height() + px(4);
}

// Uses the tallest font among the row styles, so a row fits whichever style draws it. Styles
// without a font leave the widget font as the floor.
int GridCore::cellHeight() const {
    int h = QFontMetrics(q_->font()).height();
    for (const auto* st : {&sheet_.content, &sheet_.contentEven, &sheet_.contentOdd, &sheet_.selection,
                           &sheet_.inactive, &sheet_.group})
        if (*st && (*st)->font) h = std::max(h, QFontMetrics(scaled(*(*st)->font)).height());
    return h + px(4);
}

int GridCore::headerHeight() const {
    return QFontMetrics(look(sheet_.header).font).height() + px(6);
}

int GridCore::filterRowHeight() const { return QFontMetrics(q_->font()).height() + px(6); }

int GridCore::footerHeight() const {
    return QFontMetrics(look(sheet_.footer).font).height() + px(6);
}

int GridCore::indentWidth() const { return px(16); }

// One indent per group level.
int GridCore::groupIndent() const {
    return static_cast<int>(engine_.grouping().size()) * indentWidth();
}

// The preview column and every grouped column are left out of the columns shown.
bool GridCore::isShown(int column) const {
    if (column == previewCol_) return false;
    for (const auto& g : engine_.grouping())
        if (static_cast<int>(g.column) == column) return false;
    return true;
}

// x is in content coordinates, starting after the group indent. xOrigin adds the indicator width
// and the horizontal scroll.
std::vector<GridCore::Geo> GridCore::shownColumns() const {
    std::vector<Geo> out;
    int x = groupIndent();
    for (int column : visual_) {
        if (!isShown(column)) continue;
        const int w = cols_[static_cast<size_t>(column)].width;
        out.push_back({column, x, w});
        x += w;
    }
    return out;
}

int GridCore::contentWidth() const {
    int w = groupIndent();
    for (int column : visual_)
        if (isShown(column)) w += cols_[static_cast<size_t>(column)].width;
    return w;
}

int GridCore::xOrigin() const {
    return indicatorWidth() - (area_ ? area_->horizontalScrollBar()->value() : 0);
}

// The vertical scroll bar counts rows, not pixels.
int GridCore::firstRow() const { return area_ ? area_->verticalScrollBar()->value() : 0; }

// Whole rows only, and at least 1 even when the viewport is shorter than a row or absent.
int GridCore::pageRows() const {
    const int h = area_ ? area_->viewport()->height() : 0;
    return std::max(1, h / std::max(1, rowHeight()));
}

}  // namespace grid
