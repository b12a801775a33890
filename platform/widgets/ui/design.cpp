#include "ui/design.h"

#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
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

// ---------------------------------------------------------------------------
// Design sizes

int scaled(const QWidget* widget, int designPixels) { return qRound(designPixels * widget->logicalDpiX() / 96.0); }

QRect scaled(const QWidget* widget, QRect design) {
    return QRect(scaled(widget, design.x()), scaled(widget, design.y()), scaled(widget, design.width()),
                 scaled(widget, design.height()));
}

// ---------------------------------------------------------------------------
// Fonts

void loadDesignFonts() {
    static const bool done = [] {
        auto installed = [](const QString& family) {
            return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
        };
        struct Face {
            QString family;
            QStringList files;
        };
        const Face faces[] = {
            {QStringLiteral("Tahoma"), {QStringLiteral("tahoma.ttf"), QStringLiteral("tahomabd.ttf")}},
            {QStringLiteral("MS Sans Serif"), {QStringLiteral("ms_sans_serif.ttf")}},
        };
        const QStringList folders = {QStringLiteral("/usr/share/wine/fonts"), QStringLiteral("/usr/lib/wine/fonts")};
        for (const Face& face : faces) {
            if (installed(face.family)) continue;
            for (const QString& folder : folders)
                for (const QString& file : face.files)
                    if (QFileInfo::exists(folder + '/' + file)) QFontDatabase::addApplicationFont(folder + '/' + file);
        }
        if (!installed(QStringLiteral("Segoe UI")))
            QFont::insertSubstitution(QStringLiteral("Segoe UI"), QStringLiteral("Liberation Sans"));
#ifdef _WIN32
        // Windows' MS Sans Serif is a face of bitmaps in a few sizes (Wine's
        // too); at another size (125 %, 150 %) Windows hands another face,
        // a bold serif one under Wine. The designs' faces that ask for it
        // pass over bitmaps (u_dmCon: QFont::ForceOutline) and get its
        // outline successor of the same widths, as Windows itself maps it,
        // or Tahoma where that is missing.
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                                   {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Tahoma")});
#endif
        return true;
    }();
    (void)done;
}

// ---------------------------------------------------------------------------
// Placement

namespace {

class RightAnchor : public QObject {
public:
    RightAnchor(QWidget* widget, int gap) : QObject(widget), widget_(widget), gap_(gap) {
        widget->installEventFilter(this);
        if (QWidget* parent = widget->parentWidget()) parent->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && (watched == widget_ || watched == widget_->parentWidget()))
            place();
        return false;
    }

private:
    void place() {
        QWidget* parent = widget_->parentWidget();
        if (parent == nullptr) return;
        widget_->move(parent->width() - gap_ - widget_->width(), widget_->y());
    }

    QWidget* widget_;
    int gap_;
};

}  // namespace

void makeOwnedWindow(QWidget* window) {
    window->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
}

void designGroupBox(QGroupBox* box) {
    const QFont font = box->font();
    const int half = QFontMetrics(font).height() / 2;
    // A style sheet gives the box and what it holds the style sheet's font
    // resolution: the box's own font is named in it, for them all.
    box->setStyleSheet(QStringLiteral("* { font-family: \"%1\"; font-size: %2pt; }"
                                      "QGroupBox { border: 1px solid palette(mid); border-radius: 3px;"
                                      " margin-top: %3px; }"
                                      "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
                                      " left: %4px; top: 0px; padding: 0px 2px; }")
                           .arg(font.family())
                           .arg(font.pointSize())
                           .arg(half)
                           .arg(std::max(1, half)));
}

void anchorTopRight(QWidget* widget, int designParentWidth) {
    const int gap = designParentWidth - (widget->x() + widget->width());
    new RightAnchor(widget, gap);  // owned by the widget
}

}  // namespace ui
