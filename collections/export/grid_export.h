// "Export Excel": the rows the collections grid shows, into a workbook. The
// rows that pass the grid's filter, in the order shown (grouped rows
// flattened, group rows left out); the columns in the grid's order, grouped
// ones included, with the grid's captions and widths; the column "stare" too.
// Dates and date-times are dates of the workbook (the regional short date; a
// column's own display format when it has one), amounts numbers with two
// decimals, texts texts; a total row sums the amount columns.
#pragma once

#include <QString>

#include <string>

#include "xlsxwrite/table_writer.h"

class QPushButton;
class QWidget;
class TfImportIncasariSameday;

namespace grid {
class DataGrid;
}

namespace collections {

// The table of what the grid shows. Its cells read the query's column store
// and the grid's computed texts directly (each column's kind settled once),
// while written, so the grid and its query must stay as they are until then.
xlsxwrite::Table shownRowsTable(const grid::DataGrid& grid);
// Writes it to path. Throws xlsxwrite::WriteError.
void exportShownRows(const grid::DataGrid& grid, const std::string& path);
// The handler: the save dialog (proposing "incasari_sameday.xlsx"), then the
// export; nothing when the dialog is cancelled.
void exportShownRowsAsked(const grid::DataGrid& grid, QWidget* parent);
// The button "Export Excel" ("ButtonExportExcel") at the right of the posting
// buttons' row of the collections window.
QPushButton* installExportButton(TfImportIncasariSameday& window);

}  // namespace collections
