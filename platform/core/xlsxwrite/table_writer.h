// Writing a table to an .xlsx workbook through libxlsxwriter: one sheet, a
// bold header row of captions that stays in view (frozen), typed cells (texts,
// numbers with two decimals, dates and date-times as real dates), column
// widths in pixels, and a total row under the columns that ask for one.
// Plain C++; no Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>
#include <string>
#include <variant>

#include "error/error.h"
#include "regional/regional.h"

namespace xlsxwrite {

// The workbook could not be written. what(): the user's message, naming the
// file; context().file: the path; context().detail: libxlsxwriter's reason.
class WriteError : public wpv::Error {
public:
    using wpv::Error::Error;
};

enum class Kind { Text, Number, Date, DateTime };

struct Date {
    int32_t days;   // since 1970-01-01
};
struct DateTime {
    int64_t micros;   // since 1970-01-01 00:00, wall clock
};
// One cell; monostate, like an empty text, leaves it empty. A text need only
// stay valid until its column is asked for the next cell.
using Value = std::variant<std::monostate, std::string_view, double, Date, DateTime>;

struct Column {
    std::string caption;
    Kind kind = Kind::Text;
    uint32_t widthPixels = 64;
    bool total = false;          // a Number column summed in the total row
    std::string numberFormat;    // Excel's format; "" the default of the kind
    // The column's cell in a data row; asked row by row from 0, on the
    // writing thread. What is the same for every row (which field, its kind)
    // is settled when the function is made, not per cell.
    std::function<Value(size_t row)> cell;
};

struct Table {
    std::string sheetName = "Sheet1";
    std::vector<Column> columns;
    size_t rows = 0;
    std::string totalCaption = "Total";   // in the first column of the total row
};

// The data rows written so far; told on the writing thread every few
// thousand rows and once all are written (the file is then being packed).
using Progress = std::function<void(size_t rowsWritten)>;

// What a sheet holds: texts of at most kMaxCellText characters (UTF-16
// units, as the spreadsheet programs count them), rows under the header and
// above the total row at most kMaxDataRows.
inline constexpr size_t kMaxCellText = 32767;
inline constexpr size_t kMaxDataRows = 1048576 - 2;

// What a write that succeeded has to say: the texts longer than a cell holds,
// written cut to kMaxCellText.
struct Written {
    size_t cutTexts = 0;
    size_t firstCutRow = 0;        // the first of them: its row in the sheet (1 is the header)
    std::string firstCutColumn;    // and its column's caption
    // The user's message (Romanian) when texts were cut; "" otherwise.
    std::string notice() const;
};

// Default formats: numbers "#,##0.00"; dates the short date of `settings`
// (excelDateFormat); date-times that date and " hh:mm:ss".
// Writes `table` to `path`: to a new file beside it, in its folder, which
// replaces `path` only once written whole (taking a replaced file's rights).
// Throws WriteError, and the target is then as it was and nothing else is
// left behind: a table of more than kMaxDataRows rows, and a target that is
// a folder or a file that cannot be written, are refused before anything is
// written; a step libxlsxwriter refuses fails the write. Never removes what
// it did not create. Memory stays the same for any number of rows (the rows
// pass through a temporary file). May run on any one thread.
Written writeTable(const Table& table, const std::string& path, const regional::Settings& settings,
                   const Progress& progress = {});

// Excel's format of a short date pattern of the regional settings ("%d.%m.%Y"
// -> "dd.mm.yyyy"); directives of time map to their Excel codes too.
std::string excelDateFormat(std::string_view pattern);

}  // namespace xlsxwrite
