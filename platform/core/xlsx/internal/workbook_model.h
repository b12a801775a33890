// A loaded workbook: its sheets' cells and its shared texts, and the cell
// texts made from them on demand.
#pragma once

#include <algorithm>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "xlsx/internal/sheet_model.h"
#include "xlsx/workbook.h"

namespace xlsx::detail {

class WorkbookImpl;

class SheetImpl final : public Sheet {
public:
    SheetImpl(const WorkbookImpl& wb, SheetData data) : wb_(wb), d_(std::move(data)) {}
    const std::string& name() const override { return d_.name; }
    int lastRow() const override { return d_.lastRow; }
    int lastColumn() const override { return d_.lastColumn; }
    bool hasCell(int row, int column) const override { return find(row, column) != nullptr; }
    std::string text(int row, int column, const regional::Settings& s) const override {
        const Cell* c = find(row, column);
        return c == nullptr ? std::string() : cellText(*c, s);
    }
    void rowTexts(int row, int firstColumn, int lastColumn, const regional::Settings& s,
                  std::vector<std::string>& out) const override;
    size_t cellCount() const override { return d_.cells.size(); }
    uint64_t measureTexts(int firstRow, int lastRow, int firstColumn, int lastColumn,
                          const regional::Settings& s, const TextMeasure& measure) const override;
    void forEachCell(int firstRow, int lastRow, const regional::Settings& s,
                     const std::function<void(int, int, const std::string&)>& visit) const override {
        if (lastRow < 0 || lastRow < firstRow) return;
        const auto from = static_cast<uint32_t>(std::max(firstRow, 0));
        std::string text;
        for (size_t i = d_.cells.lowerBound(cellKey(from, 0)); i < d_.cells.size(); ++i) {
            const Cell& c = d_.cells[i];
            if (c.row > static_cast<uint32_t>(lastRow)) break;
            cellText(c, s, text);
            visit(static_cast<int>(c.row), c.column, text);
        }
    }

private:
    const Cell* find(int row, int column) const {
        if (row < 0 || column < 0 || column > 0xFFFF) return nullptr;
        const uint64_t key = cellKey(static_cast<uint32_t>(row), static_cast<uint32_t>(column));
        const size_t i = lowerBound(key);
        if (i == d_.cells.size() || d_.cells[i].key() != key) return nullptr;
        return &d_.cells[i];
    }
    // The first cell at or after key. Readers mostly go row after row, cell
    // after cell, or down a few columns: the search starts where the last
    // read ended and gallops from there, which spares a search over millions
    // of cells (and its cache misses) for every read.
    size_t lowerBound(uint64_t key) const {
        const size_t n = d_.cells.size();
        const size_t h = std::min(hint_.load(std::memory_order_relaxed), n);
        size_t lo = 0, hi = n;  // the answer lies in [lo, hi]
        if (h < n && d_.cells[h].key() < key) {
            lo = h + 1;
            for (size_t step = 1; lo < n; step *= 2) {
                const size_t probe = std::min(h + step, n - 1);
                if (d_.cells[probe].key() >= key) {
                    hi = probe;
                    break;
                }
                lo = probe + 1;
                if (probe == n - 1) break;
            }
        } else if (h > 0) {
            hi = h;
            for (size_t step = 1;; step *= 2) {
                const size_t probe = h > step ? h - step : 0;
                if (d_.cells[probe].key() < key) {
                    lo = probe + 1;
                    break;
                }
                hi = probe;
                if (probe == 0) break;
            }
        }
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (d_.cells[mid].key() < key) lo = mid + 1;
            else hi = mid;
        }
        if (lo < n) hint_.store(lo + (d_.cells[lo].key() == key ? 1 : 0), std::memory_order_relaxed);
        return lo;
    }
    std::string cellText(const Cell& c, const regional::Settings& s) const;
    // The same into out, whose storage is reused where the text fits.
    void cellText(const Cell& c, const regional::Settings& s, std::string& out) const;
    bool followerText(const Cell& c, std::string& out) const;

    const WorkbookImpl& wb_;
    SheetData d_;
    mutable std::atomic<size_t> hint_{0};  // where the next read probably starts
};

class WorkbookImpl final : public Workbook {
public:
    size_t sheetCount() const override { return sheets_.size(); }
    const Sheet& sheet(size_t index) const override {
        if (index >= sheets_.size()) throw std::out_of_range("xlsx::Workbook::sheet: no such sheet");
        return *sheets_[index];
    }
    bool date1904() const override { return date1904_; }

    bool date1904_ = false;
    StringPool sharedStrings_;
    std::vector<std::unique_ptr<SheetImpl>> sheets_;
};

}  // namespace xlsx::detail
