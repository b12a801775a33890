// The state of each collection in the collections window: the grid's computed
// column "stare" (after the designed columns), the colour of each row's
// indicator, the note (err_ins_vek) as the row's tooltip, and the line of
// counts above the rows ("statusSummary"): per state, and for the noted rows,
// how many rows pass the filters and the sum of their suma_ramburs. A click on
// an entry filters the column "stare" to it; a click on the checked entry
// clears that filter. The counts ignore the filter of "stare" itself, so they
// stay put while one state is chosen and another can be chosen at once.
#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

#include "collections/rules/collection_status.h"

class QToolButton;

namespace grid {
class DataGrid;
}

namespace collections {

inline constexpr const char* kStatusField = "stare";

// Counts and sums of suma_ramburs per state, and of the noted rows.
struct StatusCounts {
    std::array<long long, kCollectionStates.size()> count{};
    std::array<double, kCollectionStates.size()> sum{};
    long long notedCount = 0;
    double notedSum = 0;
};
StatusCounts countStatus(const StatusReader& reader, const std::vector<uint32_t>& records);

// The line of counts over a grid that has the column "stare".
class StatusSummary : public QWidget {
public:
    explicit StatusSummary(grid::DataGrid& grid, QWidget* parent = nullptr);
    void refresh();
    const StatusCounts& counts() const { return counts_; }
    // The entries: the states in their order, then the note.
    static constexpr size_t kEntries = kCollectionStates.size() + 1;
    QToolButton* entry(size_t i) const { return buttons_[i]; }
    static QString filterText(size_t entry);
    // The entry of the noted rows, chosen (as its click does when it is not
    // chosen yet): the grid shows the noted rows.
    static constexpr size_t kNotedEntry = kCollectionStates.size();
    void showNoted();

private:
    void clicked(size_t entry);
    grid::DataGrid& grid_;
    std::array<QToolButton*, kEntries> buttons_{};
    StatusCounts counts_;
};

// Adds the column, the row marks and the line of counts to a grid showing
// the log query (its columns added already).
StatusSummary* installCollectionStatus(grid::DataGrid& grid);

}  // namespace collections
