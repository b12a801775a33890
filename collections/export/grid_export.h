// "Export Excel": the rows a grid over the collections log shows, into a
// workbook; the collections window's button is in
// u_fImportIncasariSameday_export.cpp. The rows that pass the grid's filter,
// in the order shown (grouped rows flattened, group rows left out); the
// columns in the grid's order, grouped ones included, with the grid's
// captions and widths; the column "stare" too. Dates and date-times are dates
// of the workbook (the regional short date; a column's own display format
// when it has one), amounts numbers with two decimals, texts texts; a total
// row sums the amount columns.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "xlsxwrite/table_writer.h"

namespace grid {
class DataGrid;
}

namespace collections {

// The table of what the grid shows. Its cells read the query's column store
// and the grid's computed texts directly (each column's kind settled once),
// while written, so the grid and its query must stay as they are until then.
xlsxwrite::Table shownRowsTable(const grid::DataGrid& grid);
// Told, on the calling thread, how many of the rows are written: at the
// start, then about ten times a second. Must not throw.
using ExportProgress = std::function<void(size_t written, size_t rows)>;
// Writes the table to path on a worker thread. Meanwhile the calling thread
// runs its events (windows repaint; holding their input, and keeping the grid
// and its query as they are, is the caller's part) and is told the progress.
// Returns when the file is written; throws what the writing threw
// (xlsxwrite::WriteError).
void exportShownRows(const grid::DataGrid& grid, const std::string& path, const ExportProgress& progress = {});

}  // namespace collections
