// "Export Excel": the window's side. The button sits at the right of the
// posting buttons' row; its handler asks for the file, holds the window busy
// (its input dropped) and shows the rows written in the progress line. What
// is written, and how, is collections::exportShownRows's (export/grid_export.h).
#include "collections/u_fImportIncasariSameday.h"

#include "collections/export/grid_export.h"
#include "grid/data_grid.h"
#include "regional/regional.h"
#include "ui/boxes.h"
#include "ui/busy.h"
#include "ui/design.h"
#include "ui/file_dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>

#include <string>

namespace {

// The export's progress, in the window's progress line, for the export's length.
class ProgressLine {
public:
    explicit ProgressLine(QLabel& label) : label_(label) { label_.show(); }
    ~ProgressLine() {
        label_.hide();
        label_.clear();
    }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void show(size_t written, size_t rows) {
        label_.setText(written < rows ? QStringLiteral("Export Excel: %1 din %2 randuri").arg(written).arg(rows)
                                      : QStringLiteral("Export Excel: %1 randuri, se scrie fisierul").arg(rows));
    }

private:
    QLabel& label_;
};

// Where the save dialog opens the first time in a run: the user's documents
// folder (the courier's reports are elsewhere), else the home folder.
QString documentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

}  // namespace

QString exportDoneText(long long rows, const QString& path) {
    const std::string count = regional::formatDecimal(std::to_string(rows), 0, regional::current());
    return QStringLiteral("Export Excel: %1 %2 in %3")
        .arg(QString::fromStdString(count), rows == 1 ? QStringLiteral("rand scris") : QStringLiteral("randuri scrise"),
             QDir::toNativeSeparators(path));
}

// "ButtonExportExcel", designed (96 dpi) at 1131, 46, 95 x 25: its right edge
// on the grid's, which the window keeps 8 pixels in from its own right edge;
// so does the button when the window is resized.
void TfImportIncasariSameday::createExportButton() {
    ButtonExportExcel = new QPushButton(QStringLiteral("Export Excel"), Panel2);
    ButtonExportExcel->setObjectName(QStringLiteral("ButtonExportExcel"));
    ButtonExportExcel->setGeometry(ui::scaled(this, QRect(1131, 46, 95, 25)));
    // Kept against the right edge by the window's layout (layOutTop).
}

// The save dialog (proposing "incasari_sameday.xlsx", in the documents
// folder the first time), then the export of the grid's shown rows; the
// status line says how many rows went into which file; texts cut to a cell's
// length told in a box once the file is written; nothing when the dialog is
// cancelled.
void TfImportIncasariSameday::ButtonExportExcelClick() {
    const auto path = ui::chooseSaveFile(this, QStringLiteral("incasari_sameday.xlsx"),
                                         QStringLiteral("Excel (*.xlsx)"), QStringLiteral("xlsx"), documentsFolder());
    if (!path) return;
    const long long shown = cxGrid1->filteredRecordCount();
    std::string notice;
    {
        const ui::BusyHold busy(*this);
        ProgressLine line(*LabelProgres);
        notice = collections::exportShownRows(*cxGrid1, path->toStdString(),
                                              [&line](size_t written, size_t rows) { line.show(written, rows); })
                     .notice();
    }
    setTakeoverStatus(exportDoneText(shown, *path));
    if (!notice.empty()) ui::showInfo(QString::fromStdString(notice));
}
