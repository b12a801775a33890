// The open-file and save-file dialogs, each behind a chooser that tests
// replace to answer it.
#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace ui {

// The standard dialog for opening a file: no file-type filter, no default
// extension, no initial folder (the first time it opens in the working
// directory, afterwards in the folder of the file last chosen: dialog_look.h),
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

// The standard dialog for saving a file: `filter` ("Excel (*.xlsx)"), the
// proposed name, its extension added when the user types none; asks before
// replacing a file; modal, owned by parent. It opens in the folder last
// saved to in this run, else in firstFolder (dialog_look.h). The chosen
// path, or nullopt when the user closed the dialog without choosing.
std::optional<QString> chooseSaveFile(QWidget* parent, const QString& proposedName, const QString& filter,
                                      const QString& defaultSuffix, const QString& firstFolder = {});

using SaveFileChooser = std::function<std::optional<QString>(QWidget* parent, const QString& proposedName)>;
// Replaces the dialog (tests answer it). Empty restores the real dialog.
// Returns the previous chooser.
SaveFileChooser setSaveFileChooser(SaveFileChooser chooser);

}  // namespace ui
