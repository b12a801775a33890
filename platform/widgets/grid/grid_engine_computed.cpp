// Computed columns of the row engine (see computed_column.h), and the records
// that pass all filters but one (the counts beside a column's own filter).
#include "grid/internal/grid_engine.h"

#include <algorithm>
#include <numeric>

namespace grid {

void Engine::setComputed(size_t c, ComputeTexts compute) {
    if (c >= columns_.size()) return;
    columns_[c].compute = std::move(compute);
    computeColumn(c);
}

void Engine::computeAll() {
    computed_.resize(columns_.size());
    for (size_t c = 0; c < columns_.size(); ++c) computeColumn(c);
}

void Engine::computeColumn(size_t c) {
    computed_[c].reset();
    if (!columns_[c].compute) return;
    fieldIndex_[c] = -1;   // never a field of the query, whatever its name
    if (!query_ || !query_->active()) return;
    ComputedTexts values = columns_[c].compute(*query_);
    auto cc = std::make_unique<Computed>();
    cc->texts = std::move(values.texts);
    cc->texts.emplace_back();   // NULL, for what the callback left out
    const auto nullText = static_cast<uint32_t>(cc->texts.size() - 1);
    cc->index = std::move(values.index);
    cc->index.resize(rows_, nullText);
    for (uint32_t& i : cc->index)
        if (i > nullText) i = nullText;
    // The texts' order ignoring case; texts equal so share a rank (one group).
    std::vector<std::string> folds(cc->texts.size());
    for (size_t t = 0; t < folds.size(); ++t) folds[t] = folded(cc->texts[t]);
    std::vector<uint32_t> byFold(folds.size());
    std::iota(byFold.begin(), byFold.end(), 0u);
    std::stable_sort(byFold.begin(), byFold.end(),
                     [&folds](uint32_t a, uint32_t b) { return folds[a] < folds[b]; });
    cc->rank.assign(folds.size(), 0);
    for (size_t k = 1; k < byFold.size(); ++k)
        cc->rank[byFold[k]] = cc->rank[byFold[k - 1]] + (folds[byFold[k]] != folds[byFold[k - 1]] ? 1 : 0);
    computed_[c] = std::move(cc);
}

// Stable counting sort by rank; NULLs first ascending, last descending.
void Engine::sortComputed(std::vector<uint32_t>& order, size_t c, SortOrder so) const {
    const Computed& cc = *computed(c);
    const size_t ranks = cc.rank.size() + 1;   // slot 0: NULL
    auto slot = [&](uint32_t r) -> size_t {
        const uint32_t t = cc.index[r];
        if (cc.texts[t].empty()) return so == SortOrder::Ascending ? 0 : ranks - 1;
        const uint32_t k = cc.rank[t] + 1;
        return so == SortOrder::Ascending ? k : ranks - 1 - k;
    };
    std::vector<size_t> start(ranks + 1, 0);
    for (uint32_t r : order) ++start[slot(r) + 1];
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<uint32_t> sorted(order.size());
    for (uint32_t r : order) sorted[start[slot(r)]++] = r;
    order.swap(sorted);
}

std::vector<uint32_t> Engine::passingExcept(size_t c) const {
    std::vector<const std::vector<uint64_t>*> active;
    for (size_t k = 0; k < filters_.size(); ++k)
        if (k != c && !filters_[k].needle.empty()) active.push_back(&filters_[k].bits);
    std::vector<uint32_t> out;
    out.reserve(rows_);
    for (uint32_t r = 0; r < rows_; ++r) {
        bool pass = true;
        for (const auto* bits : active)
            if (((((*bits)[r >> 6]) >> (r & 63)) & 1u) == 0) {
                pass = false;
                break;
            }
        if (pass) out.push_back(r);
    }
    return out;
}

}  // namespace grid
