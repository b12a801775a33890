#include "ui/design.h"

#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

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

void useButtonFace(QWidget* window) {
    window->setAutoFillBackground(true);
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    window->setPalette(pal);
}

}  // namespace ui
