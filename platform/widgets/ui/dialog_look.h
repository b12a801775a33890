// What the open- and save-file dialogs (file_dialogs.h) have in common beyond Qt's
// own: their size and columns, and the folder they open in.
#pragma once

#include <QString>

class QFileDialog;

namespace ui {

// Before the dialog runs: large enough for its columns (about 860 x 520 at
// 96 dpi, within the screen), and in the detail view the size, type and date
// columns as wide as what they show, the name column taking the rest. It
// opens in the folder of the file last chosen in a dialog of its kind (open
// or save) in this run, a typed full path included; before the first choice,
// in firstFolder when given (else where Qt opens it).
void prepareFileDialog(QFileDialog& dialog, const QString& firstFolder = {});

// After the dialog was accepted with `chosen` (a full path): its folder is
// where the next dialog of the kind opens.
void rememberFolder(const QFileDialog& dialog, const QString& chosen);

}  // namespace ui
