#include "ui/busy.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace ui {

namespace {

// User input: what a busy window does not take.
bool isInputEvent(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

}  // namespace

// Made by the outermost hold, gone with it: while it lives it filters the
// application's events and drops the input meant for the window.
class BusyHold::Filter : public QObject {
public:
    explicit Filter(QWidget& window) : QObject(&window), window_(window) {
        qApp->installEventFilter(this);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~Filter() override {
        if (!QCoreApplication::instance()) return;
        qApp->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
    }
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    static Filter* of(const QWidget& window) {
        for (QObject* child : window.children())
            if (auto* f = dynamic_cast<Filter*>(child)) return f;
        return nullptr;
    }

    int holds = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (isInputEvent(event->type()) && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w == &window_ || window_.isAncestorOf(w)) return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& window_;
};

BusyHold::BusyHold(QWidget& window) : filter_(Filter::of(window)) {
    if (!filter_) filter_ = new Filter(window);
    ++filter_->holds;
}

BusyHold::~BusyHold() {
    if (!filter_) return;   // the window went first
    if (filter_->holds == 1) {
        // What the user did while the window was busy is dropped here, while
        // the filter still holds, rather than acted on afterwards.
        try {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        } catch (...) {
            // Input is dropped, not handled; nothing here should throw.
        }
    }
    if (filter_ && --filter_->holds == 0) delete filter_.data();
}

bool BusyHold::isBusy(const QWidget& window) { return Filter::of(window) != nullptr; }

BusyHolds::BusyHolds(QWidget& window) : window_(window) {}

BusyHolds::~BusyHolds() {
    while (!holds_.empty()) holds_.pop_back();
}

void BusyHolds::busy(bool on) {
    if (on)
        holds_.push_back(std::make_unique<BusyHold>(window_));
    else if (!holds_.empty())
        holds_.pop_back();
}

}  // namespace ui
