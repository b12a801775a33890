// The open-file and save-file dialogs and their replaceable choosers.
#include "ui/file_dialogs.h"

#include "ui/dialog_look.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <utility>

namespace ui {

// ---------------------------------------------------------------------------
// Open-file dialog

namespace {

OpenFileChooser& chooserSlot() {
    static OpenFileChooser c;
    return c;
}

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
    if (QWidget* owner = parent != nullptr && parent->window()->isVisible() ? parent->window() : nullptr) {
        owner->raise();
        owner->activateWindow();
    }
    return chosen;
}

OpenFileChooser setOpenFileChooser(OpenFileChooser chooser) {
    return std::exchange(chooserSlot(), std::move(chooser));
}

// ---------------------------------------------------------------------------
// Save-file dialog

namespace {

SaveFileChooser& saveChooserSlot() {
    static SaveFileChooser c;
    return c;
}

}  // namespace

std::optional<QString> chooseSaveFile(QWidget* parent, const QString& proposedName, const QString& filter,
                                      const QString& defaultSuffix, const QString& firstFolder) {
    if (const SaveFileChooser& c = saveChooserSlot()) return c(parent, proposedName);
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(defaultSuffix);
    prepareFileDialog(dialog, firstFolder);
    dialog.selectFile(proposedName);
    dialog.setSizeGripEnabled(true);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    rememberFolder(dialog, files.front());
    return files.front();
}

SaveFileChooser setSaveFileChooser(SaveFileChooser chooser) {
    return std::exchange(saveChooserSlot(), std::move(chooser));
}

}  // namespace ui
