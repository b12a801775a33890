// The data grid's styles resolved to what is painted: a style sets what it
// names, the rest comes from the grid's palette and font; the focused row,
// group rows and the alternating content rows.
#include <QPalette>

#include <algorithm>

#include "grid/internal/grid_core.h"

namespace grid {

QFont GridCore::scaled(const QFont& f) const {
    QFont out = f;
    if (f.pixelSize() > 0) out.setPixelSize(std::max(1, static_cast<int>(f.pixelSize() * scale_ + 0.5)));
    return out;
}

CellLook GridCore::look(const std::optional<Style>& style) const {
    const QPalette& pal = q_->palette();
    CellLook l{pal.color(QPalette::Base), pal.color(QPalette::Text), q_->font()};
    if (style) {
        if (style->background) l.background = *style->background;
        if (style->textColor) l.text = *style->textColor;
        if (style->font) l.font = scaled(*style->font);
    }
    return l;
}

CellLook GridCore::dataLook(int viewRow) const {
    if (viewRow == focusedRow_) {
        const QPalette& pal = q_->palette();
        const std::optional<Style>& st = hasFocus_ ? sheet_.selection : sheet_.inactive;
        CellLook l = look(st);
        if (!st || !st->background)
            l.background = pal.color(hasFocus_ ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
        if (hasFocus_ && (!st || !st->textColor)) l.text = pal.color(QPalette::HighlightedText);
        // A disabled grid (while a posting runs) keeps its focused row
        // readable: the text colour of an enabled one.
        if (!hasFocus_ && (!st || !st->textColor)) l.text = pal.color(QPalette::Active, QPalette::Text);
        return l;
    }
    if (viewRow >= 0 && engine_.isGroupRow(static_cast<size_t>(viewRow))) {
        CellLook l = look(sheet_.group);
        if (!sheet_.group || !sheet_.group->background) l.background = q_->palette().color(QPalette::Button);
        return l;
    }
    const bool even = viewRow % 2 == 0;
    const std::optional<Style>& specific = even ? sheet_.contentEven : sheet_.contentOdd;
    return look(specific ? specific : sheet_.content);
}

CellLook GridCore::previewLook() const {
    CellLook l = look(sheet_.preview);
    return l;
}

}  // namespace grid
