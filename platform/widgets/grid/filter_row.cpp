// The data grid's filter row: one editor per column under its header, and
// the funnel in the corner.
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "grid/internal/grid_model.h"
#include "grid/internal/grid_paint.h"
#include "grid/internal/grid_parts.h"

namespace grid {

namespace {

// The filter editor of one column: Enter or Down goes to the rows, Escape
// clears the column's condition.
class FilterEdit : public QLineEdit {
public:
    FilterEdit(GridCore* core, int column, QWidget* parent)
        : QLineEdit(parent), c_(core), column_(column) {}

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Down) {
            c_->enterRowsAt(column_);
            return;
        }
        if (e->key() == Qt::Key_Escape && !text().isEmpty()) {
            clear();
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

FilterRow::FilterRow(GridCore* core, QWidget* parent) : QWidget(parent), c(core) {
    setObjectName(QStringLiteral("filterRow"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* cells = new QWidget(this);
    cells->setObjectName(QStringLiteral("filterCells"));
}

void FilterRow::addEditor(int column) {
    auto* cells = findChild<QWidget*>(QStringLiteral("filterCells"), Qt::FindDirectChildrenOnly);
    auto* ed = new FilterEdit(c, column, cells);
    ed->setObjectName(QStringLiteral("filter_") + c->columnField(column));
    ed->setFrame(false);
    // The grid is one stop of the window's Tab order (its rows); the filter
    // editors take the focus by a click, or from the rows with the keys.
    ed->setFocusPolicy(Qt::ClickFocus);
    ed->setToolTip(QStringLiteral("Filtru: ") + c->headerText(column));
    if (editors_.size() <= static_cast<size_t>(column)) editors_.resize(static_cast<size_t>(column) + 1, nullptr);
    editors_[static_cast<size_t>(column)] = ed;
    QObject::connect(ed, &QLineEdit::textEdited, ed,
                     [core = c, column](const QString& text) { core->filterEdited(column, text); });
    layoutEditors();
}

QLineEdit* FilterRow::editor(int column) const {
    return column >= 0 && static_cast<size_t>(column) < editors_.size() ? editors_[static_cast<size_t>(column)]
                                                                        : nullptr;
}

void FilterRow::layoutEditors() {
    auto* cells = findChild<QWidget*>(QStringLiteral("filterCells"), Qt::FindDirectChildrenOnly);
    if (!cells) return;
    const int indW = c->indicatorWidth();
    cells->setGeometry(indW, 0, std::max(0, width() - indW), height());
    const int xo = c->xOrigin() - indW;
    std::vector<bool> placed(editors_.size(), false);
    for (const auto& g : c->shownColumns()) {
        QLineEdit* ed = editor(g.column);
        if (!ed) continue;
        ed->setGeometry(xo + g.x, 0, g.width - 1, height() - 1);
        ed->show();
        placed[static_cast<size_t>(g.column)] = true;
    }
    for (size_t col = 0; col < editors_.size(); ++col)
        if (!placed[col] && editors_[col]) editors_[col]->hide();
}

void FilterRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kGridLine);
    CellLook ind = c->look(c->sheet().indicator);
    if (!c->sheet().indicator || !c->sheet().indicator->background) ind.background = palette().color(QPalette::Button);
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

}  // namespace grid
