/*
 * Sizes a file dialog, sets its detail columns and picks the folder it opens in, remembering one
 * folder for open dialogs and one for save dialogs. prepareFileDialog reads that folder before
 * exec and rememberFolder writes it after acceptance, so both must be called around each dialog.
 */
#include "ui/dialog_look.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>

#include <algorithm>

namespace ui {

namespace {

// Sizes in pixels at 96 dpi.
constexpr int kWidth = 860;
constexpr int kHeight = 520;

// Static and empty until rememberFolder fills it, kept for the whole run; any mode but AcceptSave
// uses the open slot.
QString& folderSlot(QFileDialog::AcceptMode mode) {
    static QString open;
    static QString save;
    return mode == QFileDialog::AcceptSave ? save : open;
}

}  // namespace

void prepareFileDialog(QFileDialog& dialog, const QString& firstFolder) {
    const QString& remembered = folderSlot(dialog.acceptMode());
    // A remembered folder that is gone falls back to firstFolder.
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        dialog.setDirectory(remembered);
    else if (!firstFolder.isEmpty())
        dialog.setDirectory(firstFolder);

    const double scale = dialog.logicalDpiX() / 96.0;
    QSize size(qRound(kWidth * scale), qRound(kHeight * scale));
    // At 192 dpi the wanted 1720 x 1040 on a 1600 x 900 work area becomes 1440 x 810; expandedTo
    // never shrinks a larger dialog.
    if (const QScreen* screen = dialog.screen()) size = size.boundedTo(screen->availableGeometry().size() * 0.9);
    dialog.resize(size.expandedTo(dialog.size()));

    // Without such a child the columns stay as Qt sets them.
    if (auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = tree->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

void rememberFolder(const QFileDialog& dialog, const QString& chosen) {
    if (!chosen.isEmpty()) folderSlot(dialog.acceptMode()) = QFileInfo(chosen).absolutePath();
}

}  // namespace ui
