// The application and its windows as every window sees them: the
// application title, the main window, the window the person is working in,
// the owner of a box shown now, and the application object that guards every
// event.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>

class QWidget;

namespace ui {

// The title derived once, at the first call, from the running executable's
// path (os::applicationTitle()); the caption of every message box and the
// application's name in the company database. Never changes afterwards.
const QString& applicationTitle();

// The main window: the first window the program creates. Owner of message
// boxes when no window of the program is active.
void setMainWindow(QWidget* window);
QWidget* mainWindow();

// The window the person is working in: the window of the widget whose
// click or key press is being handled now (Application::notify records it
// for as long as the event is handled, so a handler and every box it shows
// know it), or of an explicit WorkingWindow scope; null outside of both.
QWidget* workingWindow();

// Records a window as the working window for the scope's lifetime; scopes
// nest, the innermost counts.
class WorkingWindow {
public:
    explicit WorkingWindow(QWidget* window);
    ~WorkingWindow();
    WorkingWindow(const WorkingWindow&) = delete;
    WorkingWindow& operator=(const WorkingWindow&) = delete;

private:
    QPointer<QWidget> previous_;
};

// The window that owns a box shown now: a modal window that is open (the
// login window), else the working window, else the active window, else the
// main one. Hidden windows are passed over. The working window comes before
// the active one because, right after a dialog closes, the window manager may
// not have given the activation back yet (or gives it to another window).
QWidget* boxOwner();

// The application object: like QApplication, and every event that a handler
// fails to guard is still caught here and shown by the error display. It
// records the working window for every click and key press, and loads the
// designs' faces (loadDesignFonts, design.h).
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace ui
