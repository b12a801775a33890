// How the reader maps the cell-text rules onto SpreadsheetML, and what it
// does where the rules leave the choice to it:
// - Every number in an .xlsx is a double: there is no "whole number stored as
//   an integer" and no "currency amount" kind. Every number takes the rules
//   for numbers: the date text under a date format, the time under a time
//   format, the general number form (15 significant digits) otherwise. A whole
//   number thus reads as its digits (12345 -> "12345") up to 15 digits.
// - A cell the workbook leaves out reads as the empty text, like a stored
//   blank cell; hasCell tells them apart.
// - A formula's cached error reads as its error text; a cached date (t="d")
//   as the date text; a cached number in the general number form whatever
//   the cell's format; a cached text (t="str", or t="s" pointing into the
//   shared strings) unchanged. A formula with no cached value, or an empty
//   one where a number or truth value was due, reads "0"; an empty cached
//   text reads "".
// - On a sheet saved with showFormulas (its first sheetView says so), a cell
//   with a formula reads "=" and the formula. A follower of a shared formula
//   reads the master's formula with its relative references moved to the
//   follower's place; a follower whose master the sheet lacks reads its
//   cached result.
// - An ISO date cell (t="d") reads as the date text; one holding a time
//   alone reads as the long time; one whose text is not an ISO date reads as
//   that text.
// - An unknown cell type reads as a number; t="str" without a formula is a
//   text. An error value in another case (#n/a) reads as the table spells it.
// - Cells and rows out of order are put in order; of two cells at one place
//   the later wins. A cell's own reference wins over its row's.
// - A text may hold 32,767 characters counted as a spreadsheet counts them
//   (UTF-16 code units); a longer one, shared or not, refuses the workbook.
// - Sheets: worksheets in the workbook's order, hidden ones included; chart
//   sheets, dialog and macro sheets, and a sheet whose r:id names no
//   relationship are not loaded and do not count. Two sheets naming one part
//   refuse the workbook.
// - Load failures speak Romanian without diacritics; every message says what is wrong with the
//   file and, where it helps, which part, sheet or cell.

#include "xlsx/cell_text.h"
#include "xlsx/internal/formula_shift.h"
#include "xlsx/internal/workbook_model.h"

namespace xlsx {
namespace detail {

bool SheetImpl::followerText(const Cell& c, std::string& out) const {
    const auto& fs = d_.sharedFollowers;
    auto it = std::upper_bound(fs.begin(), fs.end(), c.key(),
                               [](uint64_t k, const SharedFormulaFollower& f) { return k < f.key; });
    if (it == fs.begin() || (it - 1)->key != c.key()) return false;
    auto m = d_.sharedMasters.find((it - 1)->group);
    if (m == d_.sharedMasters.end()) return false;
    const std::string_view master = d_.texts.get(m->second.text);  // "=" and the formula
    out = "=" + shiftFormula(master.substr(1), static_cast<int64_t>(c.row) - m->second.row,
                             static_cast<int64_t>(c.column) - m->second.column);
    return true;
}

std::string SheetImpl::cellText(const Cell& c, const regional::Settings& s) const {
    std::string out;
    cellText(c, s, out);
    return out;
}

void SheetImpl::cellText(const Cell& c, const regional::Settings& s, std::string& out) const {
    if (!d_.sharedFollowers.empty() && followerText(c, out)) return;
    switch (c.kind) {
        case CellKind::Blank: out.clear(); return;
        case CellKind::Number:
            switch (c.format) {
                case FormatClass::Date: out = dateText(c.number(), wb_.date1904_, s); return;
                case FormatClass::Time: out = timeText(c.number(), wb_.date1904_, s); return;
                case FormatClass::Number: break;
            }
            out = generalNumberText(c.number(), s);
            return;
        case CellKind::SharedText: out.assign(wb_.sharedStrings_.get(c.index())); return;
        case CellKind::Text:
        case CellKind::Error:
        case CellKind::FormulaText:
        case CellKind::FormulaError:
        case CellKind::FormulaSource: out.assign(d_.texts.get(c.index())); return;
        case CellKind::Bool: out.assign(c.index() != 0 ? "TRUE" : "FALSE"); return;
        case CellKind::FormulaBool: out.assign(c.index() != 0 ? "True" : "False"); return;
        case CellKind::Date:
        case CellKind::FormulaDate:
            // An ISO date is a date of its own: no 1904 offset.
            out = c.format == FormatClass::Time ? timeText(c.number(), false, s)
                                                : dateText(c.number(), false, s);
            return;
        case CellKind::FormulaNumber: out = generalNumberText(c.number(), s); return;
        case CellKind::FormulaNoResult: out.assign("0"); return;
    }
    out.clear();
}

void SheetImpl::rowTexts(int row, int firstColumn, int lastColumn, const regional::Settings& s,
                         std::vector<std::string>& out) const {
    if (lastColumn < firstColumn) {
        out.clear();
        return;
    }
    // The strings already in out keep their storage for this row's texts.
    out.resize(static_cast<size_t>(lastColumn - firstColumn + 1));
    for (auto& t : out) t.clear();
    if (row < 0) return;
    const int from = std::max(firstColumn, 0);
    if (from > 0xFFFF) return;
    size_t i = lowerBound(cellKey(static_cast<uint32_t>(row), static_cast<uint32_t>(from)));
    for (; i < d_.cells.size(); ++i) {
        const Cell& c = d_.cells[i];
        if (c.row != static_cast<uint32_t>(row) || c.column > lastColumn) break;
        cellText(c, s, out[static_cast<size_t>(c.column - firstColumn)]);
    }
    hint_.store(i, std::memory_order_relaxed);  // most likely the next row's first cell
}

uint64_t SheetImpl::measureTexts(int firstRow, int lastRow, int firstColumn, int lastColumn,
                                 const regional::Settings& s, const TextMeasure& measure) const {
    if (lastRow < 0 || lastRow < firstRow || lastColumn < 0 || lastColumn < firstColumn) return 0;
    const auto from = static_cast<uint32_t>(std::max(firstRow, 0));
    // Each shared text is measured once: a hostile sheet may show one long
    // text in millions of cells.
    constexpr uint32_t kUnknown = UINT32_MAX;
    std::vector<uint32_t> shared;
    uint64_t total = 0;
    std::string text;
    for (size_t i = d_.cells.lowerBound(cellKey(from, 0)); i < d_.cells.size(); ++i) {
        const Cell& c = d_.cells[i];
        if (c.row > static_cast<uint32_t>(lastRow)) break;
        if (c.column < firstColumn || c.column > lastColumn) continue;
        if (c.kind == CellKind::SharedText && d_.sharedFollowers.empty()) {
            if (shared.empty()) shared.assign(wb_.sharedStrings_.size(), kUnknown);
            uint32_t& known = shared[c.index()];
            if (known != kUnknown) {
                total += known;
                continue;
            }
            const uint64_t size = measure(wb_.sharedStrings_.get(c.index()));
            if (size < kUnknown) known = static_cast<uint32_t>(size);
            total += size;
            continue;
        }
        cellText(c, s, text);
        total += measure(text);
    }
    return total;
}


}  // namespace detail

uint64_t Sheet::measureTexts(int firstRow, int lastRow, int firstColumn, int lastColumn,
                             const regional::Settings& settings, const TextMeasure& measure) const {
    uint64_t total = 0;
    forEachCell(firstRow, lastRow, settings, [&](int, int column, const std::string& text) {
        if (column >= firstColumn && column <= lastColumn) total += measure(text);
    });
    return total;
}

}  // namespace xlsx
