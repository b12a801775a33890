// The application shell's services for every window: the application title,
// the default error display, the guard that every event handler runs in, the
// information box, the open-file dialog and right-anchored placement. A
// busy window: busy.h.
//
// Message boxes and the file dialog go through replaceable presenters so that
// tests can answer them; the program itself shows the real Qt boxes.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>

#include <concepts>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

class QGroupBox;
class QWidget;

namespace ui {

// ---------------------------------------------------------------------------
// Application title

// The title derived once, at the first call, from the running executable's
// path (os::applicationTitle()); the caption of every message box and the
// application's name in the company database. Never changes afterwards.
const QString& applicationTitle();

// ---------------------------------------------------------------------------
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

// ---------------------------------------------------------------------------
// Default error display

// The message of the innermost exception (following std::nested_exception)
// whose message is not empty; "" when none has one. Messages are UTF-8.
QString innermostMessage(const std::exception& e);
QString innermostMessage(std::exception_ptr e);

// A text that is not empty and whose last character has a code above that of
// the full stop (46) gets a full stop appended (text/full_stop.h).
QString withFullStop(const QString& text);

// The full text of the error box for an exception.
QString errorText(const std::exception& e);

// Shows the error box: text errorText(e), caption applicationTitle(), stop
// icon, one OK button, owned by boxOwner(), modal. Returns when it is closed.
void showError(const std::exception& e);
void showError(std::exception_ptr e);

// Shows an information box: text as given, caption applicationTitle(), no
// icon, one OK button, owned by boxOwner(), modal.
void showInfo(const QString& text);

// Shows a warning box: as showInfo, with the warning icon. For an action
// that did its work but not all of it well.
void showWarning(const QString& text);

// Shows a question box: text as given, caption applicationTitle(), the
// question icon, the buttons "Da" and "Nu" ("Nu" the default, as Esc),
// owned by boxOwner(), modal. Returns true for "Da".
bool askYesNo(const QString& text);

// What a box shows; handed to the presenter. Its text is shown as text, never
// as markup, with the characters that would reorder it shown by their codes
// (ui::shownText): messages carry file names, server texts and user names.
struct MessageBox {
    enum class Kind { Error, Information, Warning, Question };
    Kind kind = Kind::Error;
    QString caption;
    QString text;
    QPointer<QWidget> owner;
};
using MessagePresenter = std::function<void(const MessageBox&)>;

// Replaces how boxes are shown (tests record them instead). An empty presenter
// restores the real QMessageBox. Returns the previous presenter. A question
// shown so is answered by the answerer below, or "Nu" without one.
MessagePresenter setMessagePresenter(MessagePresenter presenter);
// Answers the questions that a presenter set above shows (tests answer for the
// user). Returns the previous answerer.
using QuestionAnswerer = std::function<bool(const MessageBox&)>;
QuestionAnswerer setQuestionAnswerer(QuestionAnswerer answerer);

// ---------------------------------------------------------------------------
// Handler guard

// Runs an event handler so that nothing it throws reaches Qt's event loop:
// a std::exception is shown by showError, anything else as "Exceptie
// necunoscuta.". Returns true when the handler ran to its end.
template <class F>
bool guarded(F&& handler) noexcept {
    try {
        std::forward<F>(handler)();
        return true;
    } catch (...) {
        try {
            showError(std::current_exception());
        } catch (...) {
            // Showing failed as well (no memory, say): nothing more can be done.
        }
        return false;
    }
}

// A slot that runs a handler inside guarded(): connect(b, &QPushButton::clicked,
// this, ui::handler([this] { Button1Click(); })).
// The slot takes as many of the signal's arguments as the handler does.
template <class F>
auto handler(F f) {
    return [f = std::move(f)](auto&&... args) mutable -> void
               requires std::invocable<F&, decltype(args)...>
    { guarded([&] { f(std::forward<decltype(args)>(args)...); }); };
}

// The application object: like QApplication, and every event that a handler
// fails to guard is still caught here and shown by the error display. It
// records the working window for every click and key press, and loads the
// designs' faces (loadDesignFonts).
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// ---------------------------------------------------------------------------
// Fonts

// The designs ask for Segoe UI (main and collections windows), Tahoma (login
// window) and MS Sans Serif (the grid). Where the system lacks a face, the
// program brings one of the same metrics, so every window has the designed
// widths on every machine: Tahoma and MS Sans Serif from the faces of
// Debian's fonts-wine (in /usr/share/wine/fonts, a folder fontconfig does not
// list), Segoe UI as Liberation Sans (fonts-liberation2: Arial's metrics,
// within a pixel of the designed caption widths). Done once; the windows keep
// asking for the designed names.
void loadDesignFonts();

// ---------------------------------------------------------------------------
// Open-file dialog

// The standard dialog for opening a file: no file-type filter, no default
// extension, no initial folder (the first time it opens in the working
// directory, afterwards in the folder of the file last chosen: file_dialogs.h),
// no title of its own, resizable, no read-only box; modal, owned by parent. The chosen
// file's full path, or nullopt when the user closed the dialog without
// choosing. Afterwards parent's window is made the active one again, so the
// boxes that follow appear over it and it stays in front.
//
// "Open" is available whenever the typed text names an existing file (Qt's
// own dialog greys it for a file its listing filters out, as one in a
// dot-folder). The dialog's remembered state (history, last folder, view) is
// kept for this run only, in a folder of the program's own that goes when the
// program ends: nothing is written to the user's configuration.
std::optional<QString> chooseOpenFile(QWidget* parent);

using OpenFileChooser = std::function<std::optional<QString>(QWidget* parent)>;
// Replaces the dialog (tests answer it). Empty restores the real dialog.
// Returns the previous chooser.
OpenFileChooser setOpenFileChooser(OpenFileChooser chooser);

// ---------------------------------------------------------------------------
// Save-file dialog (ui_save.cpp)

// The standard dialog for saving a file: `filter` ("Excel (*.xlsx)"), the
// proposed name, its extension added when the user types none; asks before
// replacing a file; modal, owned by parent. It opens in the folder last
// saved to in this run, else in firstFolder (file_dialogs.h). The chosen
// path, or nullopt when the user closed the dialog without choosing.
std::optional<QString> chooseSaveFile(QWidget* parent, const QString& proposedName, const QString& filter,
                                      const QString& defaultSuffix, const QString& firstFolder = {});

using SaveFileChooser = std::function<std::optional<QString>(QWidget* parent, const QString& proposedName)>;
// Replaces the dialog (tests answer it). Empty restores the real dialog.
// Returns the previous chooser.
SaveFileChooser setSaveFileChooser(SaveFileChooser chooser);

// ---------------------------------------------------------------------------
// Placement

// Keeps a child widget at its present distance from its parent's right edge
// (and top) as the parent or the widget itself is resized. designParentWidth
// is the parent's width for which the widget's present place was designed.
void anchorTopRight(QWidget* widget, int designParentWidth);

// Makes a window of the program one that belongs to its parent, the main
// window, the way every platform understands it: a dialog-type window (with
// title, system menu, minimise, maximise and close buttons) transient for the
// parent. It stays above the main window and has no taskbar entry of its own.
// (A plain Qt::Window with a parent is owned on Windows, but X11 gets no
// WM_TRANSIENT_FOR for it, and a click on the main window covers it.)
void makeOwnedWindow(QWidget* window);

// A group box as the designs draw it: the frame starts half a caption line
// below the box's top and the caption sits on the frame's top edge, so the
// controls placed from the top (designed in the box's own coordinates) lie
// inside the frame. Qt's own style puts the frame under the caption line.
void designGroupBox(QGroupBox* box);

}  // namespace ui
