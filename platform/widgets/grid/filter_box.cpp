// The data grid's filter box: the active filter as text, and the button that
// clears it.
#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>

#include "grid/internal/grid_model.h"
#include "grid/internal/grid_paint.h"
#include "grid/internal/grid_parts.h"

namespace grid {

// The box starts hidden; refresh shows it once the grid has a filter to describe.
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
    // With no focus of its own, a click on the button leaves the keyboard focus where it was.
    clear_->setFocusPolicy(Qt::NoFocus);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("filterText"));
    text_->setTextFormat(Qt::PlainText);
    layout->addWidget(clear_);
    layout->addWidget(text_, 1);
    // The grid's clearFilters empties the filter row's editors as well as the conditions.
    QObject::connect(clear_, &QToolButton::clicked, this, [core = c] { core->grid().clearFilters(); });
    setVisible(false);
}

void FilterBox::refresh() {
    const QString text = c->grid().filterDescription();
    CellLook l = c->look(c->sheet().filterBox);
    // Without a background in the style sheet's filterBox entry, the window colour is kept.
    if (!c->sheet().filterBox || !c->sheet().filterBox->background) l.background = palette().color(QPalette::Window);
    // The palette is replaced only when a colour differs, sparing a palette change on each
    // refresh.
    if (palette().color(QPalette::Window) != l.background || palette().color(QPalette::WindowText) != l.text) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, l.background);
        pal.setColor(QPalette::WindowText, l.text);
        pal.setColor(QPalette::ButtonText, l.text);
        setPalette(pal);
    }
    if (text_->font() != l.font) text_->setFont(l.font);
    if (text_->text() != text) text_->setText(text);
    // The box is shown exactly when there is filter text; setVisible runs only when that state
    // changes.
    if (isHidden() == !text.isEmpty()) setVisible(!text.isEmpty());
}

void FilterBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    // A grid line across the top separates the box from what lies above it.
    p.setPen(kGridLine);
    p.drawLine(0, 0, width(), 0);
}

}  // namespace grid
