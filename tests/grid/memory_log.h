// The collections log held in memory, for the grid tests that need no server:
// rows of the log statement's 23 declared columns, given as the server writes
// their values, and a db::Query over them (open and refresh read them again,
// as they would the statement) under a grid with the window's columns.
#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "db/db.h"
#include "grid/data_grid.h"
#include "grid_fixture.h"

namespace gridtest {

class MemoryLog {
public:
    using Value = std::optional<std::string>;   // nullopt: NULL

    // Rows naming some columns; the others are NULL.
    void insert(const std::vector<std::string>& columns, const std::vector<std::vector<Value>>& rows) {
        for (const auto& values : rows) {
            Row row;
            for (size_t i = 0; i < columns.size(); ++i) row[columns[i]] = values.at(i);
            rows_.push_back(std::move(row));
        }
    }
    void remove(const std::string& awb) {
        std::erase_if(rows_, [&awb](const Row& r) { return value(r, "awb") == awb; });
    }
    void update(const std::string& awb, const std::string& column, Value v) {
        for (Row& r : rows_)
            if (value(r, "awb") == awb) r[column] = v;
    }
    void clear() { rows_.clear(); }

    // The rows in the statement's order: by data_awb, then awb.
    db::TextResult result() const {
        db::TextResult out;
        for (const auto& f : logFields()) out.columns.push_back(f.name);
        std::vector<const Row*> sorted;
        for (const Row& r : rows_) sorted.push_back(&r);
        std::stable_sort(sorted.begin(), sorted.end(), [](const Row* a, const Row* b) {
            const auto ka = std::make_pair(value(*a, "data_awb"), value(*a, "awb"));
            const auto kb = std::make_pair(value(*b, "data_awb"), value(*b, "awb"));
            return ka < kb;
        });
        for (const Row* r : sorted) {
            std::vector<Value> values;
            for (const auto& name : out.columns) values.push_back(value(*r, name));
            out.rows.push_back(std::move(values));
        }
        return out;
    }

private:
    using Row = std::map<std::string, Value>;
    static Value value(const Row& r, const std::string& column) {
        const auto it = r.find(column);
        return it == r.end() ? Value{} : it->second;
    }
    std::vector<Row> rows_;
};

// The log view of the collections window over a MemoryLog: the log query as
// the window declares it (its columns and key fields) and a grid with the
// window's columns. As LogView, a test sets the grid up, then calls attach().
struct MemoryLogView {
    explicit MemoryLogView(const MemoryLog& log)
        : query("dsLogSamedayIncasari", [&log] { return log.result(); }, logFields(),
                std::vector<std::string>{"data_awb", "awb"}) {
        addLogColumns(grid);
    }
    MemoryLogView(const MemoryLogView&) = delete;
    MemoryLogView& operator=(const MemoryLogView&) = delete;

    void attach() {
        grid.setQuery(&query);
        grid.resize(1218, 343);
    }

    db::Query query;
    grid::DataGrid grid;
};

}  // namespace gridtest
