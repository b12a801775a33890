// The data grid's navigator: first, prior page, prior, next, next page, last,
// and the record's place ("Inregistrarea i din n").
#include <QHBoxLayout>

#include <algorithm>

#include "grid/internal/grid_model.h"
#include "grid/internal/grid_paint.h"
#include "grid/internal/grid_parts.h"

namespace grid {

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
    QObject::connect(first_, &QToolButton::clicked, this, [gc] { gc->grid().focusFirstRow(); });
    QObject::connect(prior_, &QToolButton::clicked, this, [gc] { gc->grid().focusPriorRow(); });
    QObject::connect(next_, &QToolButton::clicked, this, [gc] { gc->grid().focusNextRow(); });
    QObject::connect(last_, &QToolButton::clicked, this, [gc] { gc->grid().focusLastRow(); });
    QObject::connect(priorPage_, &QToolButton::clicked, this, [gc] {
        const int rows = static_cast<int>(gc->engine().viewRowCount());
        if (rows > 0) gc->setFocus(std::max(0, gc->focusedRow() - gc->pageRows()), true);
    });
    QObject::connect(nextPage_, &QToolButton::clicked, this, [gc] {
        const int rows = static_cast<int>(gc->engine().viewRowCount());
        if (rows > 0) gc->setFocus(std::min(rows - 1, std::max(0, gc->focusedRow()) + gc->pageRows()), true);
    });
    refresh();
}

void NavigatorBar::refresh() {
    fitInfo();
    const QString text = c->grid().infoText();
    if (info_->text() != text) info_->setText(text);
    // Whether a data row lies before or after the focus, in the order shown.
    const auto& vis = c->engine().visible();
    long before = -1, after = -1;   // index in visible() of the rows on either side
    const long idx = c->dataIndexOfFocus();
    if (idx >= 0) {
        before = idx - 1;
        after = idx + 1;
    } else if (c->focusedRow() >= 0) {
        const uint32_t e = c->engine().viewEntry(static_cast<size_t>(c->focusedRow()));
        const auto first = static_cast<long>(c->engine().groups()[e & ~Engine::kGroupFlag].first);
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
    const QString count = QString::number(c->grid().filteredRecordCount());
    const QFont font = info_->font();
    if (count == fittedCount_ && font == fittedFont_) return;
    fittedCount_ = count;
    fittedFont_ = font;
    const QFontMetrics fm(font);
    int width = fm.horizontalAdvance(c->infoTextAt(QStringLiteral("-")));
    for (char digit = '0'; digit <= '9'; ++digit)
        width = std::max(width, fm.horizontalAdvance(c->infoTextAt(QString(count.size(), QLatin1Char(digit)))));
    const QMargins m = info_->contentsMargins();
    const int slack = 2 * info_->margin() + c->px(2);
    info_->setFixedSize(width + m.left() + m.right() + slack, fm.height() + m.top() + m.bottom() + 2 * info_->margin());
}

}  // namespace grid
