// The save-file dialog and its replaceable chooser.
#include <QFileDialog>

#include "ui/file_dialogs.h"
#include "ui/ui.h"

namespace ui {

namespace {

// A function-local static holds the chooser, built on first use and shared by chooseSaveFile and
// setSaveFileChooser.
SaveFileChooser& saveChooserSlot() {
    static SaveFileChooser c;
    return c;
}

}  // namespace

std::optional<QString> chooseSaveFile(QWidget* parent, const QString& proposedName, const QString& filter,
                                      const QString& defaultSuffix, const QString& firstFolder) {
    // When an installed chooser converts to true, it alone answers, given only parent and
    // proposedName; filter, suffix and first folder are then ignored.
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
    // A cancelled dialog, or an accepted one with no selection, yields nullopt and leaves the
    // remembered folder untouched.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    rememberFolder(dialog, files.front());
    return files.front();
}

// Installs chooser and returns the one it replaces, so a caller can put the previous one back
// afterwards.
SaveFileChooser setSaveFileChooser(SaveFileChooser chooser) {
    return std::exchange(saveChooserSlot(), std::move(chooser));
}

}  // namespace ui
