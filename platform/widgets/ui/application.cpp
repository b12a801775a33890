// The application title, the main and working windows, the owner of a box
// and the application object.
#include "ui/application.h"

#include "os/os.h"
#include "ui/design.h"
#include "ui/dialog_texts.h"
#include "ui/handler.h"

#include <QEvent>
#include <QWidget>

namespace ui {

// ---------------------------------------------------------------------------
// Application title

const QString& applicationTitle() {
    static const QString title = QString::fromStdString(os::applicationTitle());
    return title;
}

// ---------------------------------------------------------------------------
// Main and working window

namespace {

QPointer<QWidget>& mainWindowSlot() {
    static QPointer<QWidget> w;
    return w;
}

QPointer<QWidget>& workingWindowSlot() {
    static QPointer<QWidget> w;
    return w;
}

QWidget* shown(QWidget* w) { return w != nullptr && w->isVisible() ? w : nullptr; }

// The person's own input: a click or a key on a widget.
bool isPersonsInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
        return true;
    default:
        return false;
    }
}

}  // namespace

void setMainWindow(QWidget* window) { mainWindowSlot() = window; }

QWidget* mainWindow() { return mainWindowSlot().data(); }

QWidget* workingWindow() { return workingWindowSlot().data(); }

WorkingWindow::WorkingWindow(QWidget* window) : previous_(workingWindowSlot()) {
    workingWindowSlot() = window != nullptr ? window->window() : nullptr;
}

WorkingWindow::~WorkingWindow() { workingWindowSlot() = previous_; }

QWidget* boxOwner() {
    if (QWidget* w = shown(QApplication::activeModalWidget())) return w;
    if (QWidget* w = shown(workingWindow())) return w;
    if (QWidget* w = shown(QApplication::activeWindow())) return w;
    return mainWindow();
}

// ---------------------------------------------------------------------------
// Application object

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    loadDesignFonts();
    installDialogTexts();
}

bool Application::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    if (receiver->isWidgetType() && isPersonsInput(event->type())) {
        // What this click or key press leads to happens for its window.
        WorkingWindow working(static_cast<QWidget*>(receiver));
        guarded([&] { handled = QApplication::notify(receiver, event); });
        return handled;
    }
    guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

}  // namespace ui
