#include "ui/design.h"

#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QWindow>

#include <algorithm>

namespace ui {

namespace {

// Faces of about the widths of a design family, tried in this order.
QStringList fallBacks(const QString& family) {
    if (family == QLatin1String("Segoe UI"))
        return {QStringLiteral("Selawik"), QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                QStringLiteral("Nimbus Sans")};
    return {};
}

// The window's frame: as the platform reports it once the window exists (on
// Windows before it is shown; an X11 window manager tells it only later),
// else a title bar of the style's height and borders of a few pixels.
QMargins frameOf(QWidget* window) {
    window->winId();
    if (const QWindow* handle = window->windowHandle(); handle && !handle->frameMargins().isNull())
        return handle->frameMargins();
    const int border = 4;
    const int titleBar = std::max(window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window),
                                  window->fontMetrics().height() + 8);
    return {border, border + titleBar, border, border};
}

}  // namespace

QFont designFont(const QString& family, int points, bool bold) {
    QFont f(family, points);
    f.setFamilies(QStringList{family} + fallBacks(family));
    f.setStyleHint(QFont::SansSerif);
    f.setBold(bold);
    return f;
}

QFrame* panel(QWidget* parent, const char* name, Bevel bevel) {
    auto* p = new QFrame(parent);
    p->setObjectName(QLatin1String(name));
    if (bevel == Bevel::None) {
        p->setFrameStyle(QFrame::NoFrame);
    } else {
        p->setFrameStyle(QFrame::Panel | QFrame::Raised);
        p->setLineWidth(1);
    }
    return p;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, QRect place) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(place);
    b->setAutoDefault(false);
    return b;
}

void fitCaption(QLabel* label) {
    const QSize need = label->sizeHint();
    label->resize(std::max(label->width(), need.width()), std::max(label->height(), need.height()));
}

void fitToScreen(QWidget* window) {
    const QScreen* screen = window->screen();
    if (screen == nullptr || !window->isWindow()) return;
    const QRect work = screen->availableGeometry();
    const QMargins frame = frameOf(window);
    const QSize room = work.size().shrunkBy(frame);
    const QSize size = window->size();
    if (size.width() > room.width() || size.height() > room.height()) {
        window->resize(size.boundedTo(room));
        window->move(work.topLeft());
        return;
    }
    if (!window->testAttribute(Qt::WA_Moved)) return;  // the system places it
    const QRect outer(window->pos(), size.grownBy(frame));
    if (work.contains(outer)) return;
    window->move(std::clamp(outer.x(), work.left(), work.right() + 1 - outer.width()),
                 std::clamp(outer.y(), work.top(), work.bottom() + 1 - outer.height()));
}

void useButtonFace(QWidget* window) {
    window->setAutoFillBackground(true);
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    window->setPalette(pal);
}

}  // namespace ui
