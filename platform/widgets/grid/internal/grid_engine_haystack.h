// The row engine's folded texts of a column (the haystack the filter searches,
// and the text sort and grouping compare), shared by its sources.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "grid/internal/grid_engine.h"

namespace grid {

// Folded display text of every record of one column. For a text column whose
// folded text keeps the byte length of the original (ASCII text, and nearly all
// letters beyond it), the buffer is a folded copy of the column's own character
// store and a record's place in it is the column's; otherwise every record is
// followed by a NUL, so that no match runs across two records, and the
// haystack keeps its own offsets.
struct Engine::Haystack {
    std::string buf;
    std::vector<size_t> off;            // own places: rows + 1 entries
    const db::Column* col = nullptr;    // borrowed places: those of this column's text
    const char* base = nullptr;
    size_t begin(size_t r) const {
        return col ? static_cast<size_t>(col->text(r).data() - base) : off[r];
    }
    size_t end(size_t r) const { return col ? begin(r) + col->text(r).size() : off[r + 1] - 1; }
    std::string_view row(size_t r) const {
        const size_t b = begin(r);
        return std::string_view(buf.data() + b, end(r) - b);
    }
};

}  // namespace grid
