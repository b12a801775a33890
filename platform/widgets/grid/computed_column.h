// The values of a computed column of the data grid: texts the program derives
// from each record of the query (a state, a mark), shown, filtered, sorted and
// grouped like a text field. Plain C++.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace db {
class Query;
}

namespace grid {

// Each record's text as an index into `texts` (records share their texts: a
// column of states holds a handful). An empty text is NULL: it shows nothing
// and sorts first. An index past `texts`, or a record past `index`, is NULL.
struct ComputedTexts {
    std::vector<std::string> texts;
    std::vector<uint32_t> index;
};

// Called after every open and refresh of the query (and when the column is
// added to an open one), on the user-interface thread.
using ComputeTexts = std::function<ComputedTexts(const db::Query& query)>;

}  // namespace grid
