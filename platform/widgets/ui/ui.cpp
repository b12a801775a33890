#include "ui/ui.h"

#include "os/os.h"
#include "text/full_stop.h"
#include "ui/dialog_texts.h"
#include "ui/file_dialogs.h"
#include "ui/plain_text.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>

namespace ui {

// ---------------------------------------------------------------------------
// Application title

const QString& applicationTitle() {
    static const QString title = QString::fromStdString(os::applicationTitle());
    return title;
}

// ---------------------------------------------------------------------------
// Main window

namespace {

QPointer<QWidget>& mainWindowSlot() {
    static QPointer<QWidget> w;
    return w;
}

MessagePresenter& presenterSlot() {
    static MessagePresenter p;
    return p;
}

QuestionAnswerer& answererSlot() {
    static QuestionAnswerer a;
    return a;
}

OpenFileChooser& chooserSlot() {
    static OpenFileChooser c;
    return c;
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
// Error display

namespace {

// The innermost non-empty message below and including e ("" when none).
QString innermostBelow(const std::exception& e) {
    QString inner;
    if (const auto* nested = dynamic_cast<const std::nested_exception*>(&e)) {
        if (const std::exception_ptr p = nested->nested_ptr()) inner = innermostMessage(p);
    }
    if (!inner.isEmpty()) return inner;
    return QString::fromUtf8(e.what());
}

void present(MessageBox::Kind kind, const QString& text) {
    MessageBox box;
    box.kind = kind;
    box.caption = applicationTitle();
    box.text = shownText(text);   // messages carry names and texts from outside
    box.owner = boxOwner();
    if (const MessagePresenter& p = presenterSlot()) {
        p(box);
        return;
    }
    const QMessageBox::Icon icon = kind == MessageBox::Kind::Error     ? QMessageBox::Critical
                                   : kind == MessageBox::Kind::Warning ? QMessageBox::Warning
                                                                       : QMessageBox::NoIcon;
    QMessageBox m(icon, box.caption, box.text, QMessageBox::Ok, box.owner.data());
    m.setTextFormat(Qt::PlainText);
    m.setWindowModality(Qt::ApplicationModal);
    m.exec();
}

}  // namespace

QString innermostMessage(const std::exception& e) { return innermostBelow(e); }

QString innermostMessage(std::exception_ptr e) {
    if (!e) return {};
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return innermostBelow(ex);
    } catch (const std::nested_exception& n) {
        return innermostMessage(n.nested_ptr());
    } catch (...) {
        return {};
    }
}

QString withFullStop(const QString& message) {
    if (message.isEmpty() || !text::needsFullStop(message.back().unicode())) return message;
    return message + QLatin1Char('.');
}

QString errorText(const std::exception& e) { return withFullStop(innermostMessage(e)); }

void showError(const std::exception& e) { present(MessageBox::Kind::Error, errorText(e)); }

void showError(std::exception_ptr e) {
    if (!e) return;
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        showError(ex);
    } catch (...) {
        QString text = innermostMessage(e);
        if (text.isEmpty()) text = QStringLiteral("Exceptie necunoscuta");
        present(MessageBox::Kind::Error, withFullStop(text));
    }
}

void showInfo(const QString& text) { present(MessageBox::Kind::Information, text); }

void showWarning(const QString& text) { present(MessageBox::Kind::Warning, text); }

bool askYesNo(const QString& text) {
    MessageBox box;
    box.kind = MessageBox::Kind::Question;
    box.caption = applicationTitle();
    box.text = shownText(text);
    box.owner = boxOwner();
    if (const MessagePresenter& p = presenterSlot()) {
        p(box);
        const QuestionAnswerer& answer = answererSlot();
        return answer && answer(box);
    }
    QMessageBox m(QMessageBox::Question, box.caption, box.text, QMessageBox::Yes | QMessageBox::No,
                  box.owner.data());
    m.setTextFormat(Qt::PlainText);
    m.setWindowModality(Qt::ApplicationModal);
    m.button(QMessageBox::Yes)->setText(QStringLiteral("Da"));
    m.button(QMessageBox::No)->setText(QStringLiteral("Nu"));
    m.setDefaultButton(QMessageBox::No);
    m.setEscapeButton(QMessageBox::No);
    return m.exec() == QMessageBox::Yes;
}

QuestionAnswerer setQuestionAnswerer(QuestionAnswerer answerer) {
    return std::exchange(answererSlot(), std::move(answerer));
}

MessagePresenter setMessagePresenter(MessagePresenter presenter) {
    return std::exchange(presenterSlot(), std::move(presenter));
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
// Open-file dialog

namespace {

// Qt's dialog reads and writes its state (history, last folder, view) with
// QSettings under "QtProject" in the user's configuration. The program keeps
// no state but its remembered-login file, so the user scope of QSettings (the
// program has no settings of its own) points at a folder that lives as long
// as the program does.
void keepDialogStateForThisRun() {
    static const bool done = [] {
        static QTemporaryDir runState;
        // Should no folder be available, a path below the executable file:
        // it can never be created, so nothing is written at all.
        const QString folder = runState.isValid()
                                   ? runState.path()
                                   : QCoreApplication::applicationFilePath() + QStringLiteral("/state");
        QSettings::setDefaultFormat(QSettings::IniFormat);  // not the registry either
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
        return true;
    }();
    (void)done;
}

// While the typed text names an existing file, "Open" is available and takes
// that file. Qt's dialog asks its folder listing, which leaves out what its
// filters hide (a file in a dot-folder), and greys the button although
// accepting would open the file; and while a path is typed its completion
// selects the folders on the way in the listing, and a selection wins over
// the typed text (Open would enter a folder instead). This runs after the
// dialog's own handling of the text (connected later), and again, once the
// event loop turns, when the dialog changes the selection or greys the
// button on its own.
class OpenTypedFile : public QObject {
public:
    OpenTypedFile(QFileDialog& dialog, QLineEdit* edit, QPushButton* open, QItemSelectionModel* selection)
        : QObject(&dialog), dialog_(dialog), edit_(edit), open_(open), selection_(selection) {
        connect(edit, &QLineEdit::textChanged, this, [this] { recheck(); });
        connect(selection, &QItemSelectionModel::selectionChanged, this, [this] { recheckLater(); });
        open->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == open_ && event->type() == QEvent::EnabledChange && !open_->isEnabled()) recheckLater();
        return false;
    }

private:
    // The typed file's full path, when the text names an existing file.
    QString typedFile() const {
        const QString typed = edit_->text();
        if (typed.isEmpty()) return {};
        const QFileInfo info(QDir(dialog_.directory()), typed);
        return info.isFile() ? info.absoluteFilePath() : QString();
    }
    void recheckLater() {
        QMetaObject::invokeMethod(this, [this] { recheck(); }, Qt::QueuedConnection);
    }
    void recheck() {
        const QString file = typedFile();
        if (file.isEmpty()) return;
        if (selection_->hasSelection() && dialog_.selectedFiles() != QStringList{file}) selection_->clearSelection();
        if (!open_->isEnabled()) open_->setEnabled(true);
    }

    QFileDialog& dialog_;
    QLineEdit* edit_;
    QPushButton* open_;
    QItemSelectionModel* selection_;
};

std::optional<QString> runOpenFileDialog(QWidget* parent) {
    keepDialogStateForThisRun();
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setSizeGripEnabled(true);
    dialog.setWindowModality(Qt::ApplicationModal);
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
    QPushButton* open = buttons != nullptr ? buttons->button(QDialogButtonBox::Open) : nullptr;
    if (edit != nullptr && open != nullptr && list != nullptr && list->selectionModel() != nullptr)
        new OpenTypedFile(dialog, edit, open, list->selectionModel());  // owned by the dialog
    prepareFileDialog(dialog);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    rememberFolder(dialog, files.front());
    return files.front();
}

}  // namespace

std::optional<QString> chooseOpenFile(QWidget* parent) {
    const OpenFileChooser& c = chooserSlot();
    std::optional<QString> chosen = c ? c(parent) : runOpenFileDialog(parent);
    // The window the dialog came from takes the activation back.
    if (QWidget* owner = parent != nullptr ? shown(parent->window()) : nullptr) {
        owner->raise();
        owner->activateWindow();
    }
    return chosen;
}

OpenFileChooser setOpenFileChooser(OpenFileChooser chooser) {
    return std::exchange(chooserSlot(), std::move(chooser));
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
