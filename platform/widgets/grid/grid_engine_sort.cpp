// The row engine's sort: order-preserving keys and a radix sort for values,
// a chunked radix sort of folded text, and the order of the rows (sort column
// inside the group columns) with each group level's ranks.
#include <algorithm>
#include <array>
#include <bit>
#include <numeric>

#include "grid/internal/grid_engine.h"
#include "grid/internal/grid_engine_haystack.h"
#include "text/ascii.h"

namespace grid {

namespace {

// Order-preserving unsigned key of a double.
inline uint64_t doubleKey(double v) {
    // Positives get the sign bit set, so they sort above all negatives, and negatives are fully
    // inverted, so a larger magnitude sorts lower. For example, 1.0 gives 0xBFF0000000000000 and
    // -1.0 gives 0x400FFFFFFFFFFFFF. Mapping -0 to 0 also makes them one group.
    uint64_t b = std::bit_cast<uint64_t>(v == 0.0 ? 0.0 : v);   // -0 sorts as 0
    return (b >> 63) != 0 ? ~b : b | (uint64_t{1} << 63);
}
// Flipping the sign bit maps INT64_MIN to 0, -1 to 0x7FFFFFFFFFFFFFFF and 0 to 0x8000000000000000.
inline uint64_t signedKey(int64_t v) {
    return static_cast<uint64_t>(v) ^ (uint64_t{1} << 63);
}

// row is a record number in sortByColumn but a position in the run in sortTextRange.
struct KeyRow {
    uint64_t key;
    uint32_t row;
};

// Stable LSD radix sort by key, 16 bits a pass; passes whose digit is the same
// for every element are skipped.
void radixSort(std::vector<KeyRow>& a) {
    const size_t n = a.size();
    if (n < 2) return;
    // Below 65536 elements, a stable comparison sort avoids the four 65536-entry histograms.
    if (n < 65536) {
        std::stable_sort(a.begin(), a.end(),
                         [](const KeyRow& x, const KeyRow& y) { return x.key < y.key; });
        return;
    }
    std::vector<std::array<uint32_t, 65536>> hist(4);
    for (auto& h : hist) h.fill(0);
    // All four digit histograms are filled in a single pass over the data.
    for (const KeyRow& e : a)
        for (int p = 0; p < 4; ++p) ++hist[static_cast<size_t>(p)][(e.key >> (16 * p)) & 0xFFFF];
    std::vector<KeyRow> b(n);
    for (int p = 0; p < 4; ++p) {
        auto& h = hist[static_cast<size_t>(p)];
        // When a[0]'s digit count equals n, every element shares that digit and the pass would
        // move nothing.
        if (h[(a[0].key >> (16 * p)) & 0xFFFF] == n) continue;
        uint32_t sum = 0;
        // An exclusive prefix sum turns each digit's count into its first output slot.
        for (auto& count : h) {
            const uint32_t c = count;
            count = sum;
            sum += c;
        }
        // The scatter keeps input order within a digit; LSD radix sorting depends on that
        // stability.
        for (const KeyRow& e : a) b[h[(e.key >> (16 * p)) & 0xFFFF]++] = e;
        a.swap(b);
    }
}

// Case-folded text of a value for comparisons. ASCII text folds byte for byte,
// so its folded bytes are read straight from the original.
struct FoldedText {
    // view always points into storage, and reusing one FoldedText across records reuses its
    // allocation.
    std::string_view view;
    std::string storage;
    void set(std::string_view original) {
        if (isAscii(original)) {
            storage.assign(original);
            text::asciiLowerInPlace(storage);
        } else {
            storage.clear();
            appendFolded(original, storage);
        }
        view = storage;
    }
};

// Reads bytes 8 * chunk to 8 * chunk + 7 big-endian, missing bytes as 0, so a text sorts before
// its longer extensions. For example, "abc" at chunk 0 gives 0x6162630000000000 with more false.
// more is true when the text goes on past this chunk.
inline uint64_t chunkKey(std::string_view s, size_t chunk, bool& more) {
    const size_t start = chunk * 8;
    uint64_t key = 0;
    for (size_t k = 0; k < 8; ++k) {
        key <<= 8;
        if (start + k < s.size()) key |= static_cast<unsigned char>(s[start + k]);
    }
    more = s.size() > start + 8;
    return key;
}

// For pure ASCII, only A to Z are lowered. Any other text is compared by its fully folded forms.
bool equalFolded(std::string_view a, std::string_view b) {
    if (isAscii(a) && isAscii(b)) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            char x = a[i], y = b[i];
            if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
            if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
            if (x != y) return false;
        }
        return true;
    }
    return folded(a) == folded(b);
}

}  // namespace

// An out-of-range column means no sort. When there is no sort column, a change of order alone
// changes nothing.
void Engine::setSort(std::optional<size_t> c, SortOrder order) {
    if (c && *c >= columns_.size()) c.reset();
    if (c == sortColumn_ && (!c || order == sortOrder_)) return;
    sortColumn_ = c;
    sortOrder_ = order;
    rebuildOrder();
    rebuildVisible();
    rebuildGroups();
}

// An MSD sort of folded text by 8-byte chunks, recursing into runs whose keys are equal. It reads
// the cached haystack when one exists and otherwise folds each value again. Descending inverts
// keys, so ties still keep their input order. Column c must be a field.
void Engine::sortTextRange(uint32_t* begin, uint32_t* end, size_t c, SortOrder so,
                           size_t chunk) const {
    const auto n = static_cast<size_t>(end - begin);
    if (n < 2) return;
    const db::Column& col = query_->column(static_cast<size_t>(fieldIndex(c)));
    const Haystack* h = hay_[c].get();
    if (n <= 24) {
        // A short run: compare the whole folded texts.
        std::vector<std::pair<std::string, uint32_t>> items(n);
        FoldedText ft;
        for (size_t i = 0; i < n; ++i) {
            if (h) {
                items[i].first.assign(h->row(begin[i]));
            } else {
                ft.set(col.text(begin[i]));
                items[i].first.assign(ft.view);
            }
            items[i].second = begin[i];
        }
        if (so == SortOrder::Ascending)
            std::stable_sort(items.begin(), items.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
        else
            std::stable_sort(items.begin(), items.end(),
                             [](const auto& a, const auto& b) { return b.first < a.first; });
        for (size_t i = 0; i < n; ++i) begin[i] = items[i].second;
        return;
    }
    std::vector<KeyRow> keys(n);
    std::vector<uint8_t> more(n);
    FoldedText ft;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t r = begin[i];
        std::string_view s;
        if (h) {
            s = h->row(r);
        } else {
            ft.set(col.text(r));
            s = ft.view;
        }
        bool m = false;
        uint64_t key = chunkKey(s, chunk, m);
        if (so == SortOrder::Descending) key = ~key;
        // Storing the position rather than the record lets more[] be looked up after sorting.
        keys[i] = {key, static_cast<uint32_t>(i)};
        more[i] = m ? 1 : 0;
    }
    radixSort(keys);
    std::vector<uint32_t> sorted(n);
    std::vector<uint8_t> sortedMore(n);
    for (size_t i = 0; i < n; ++i) {
        sorted[i] = begin[keys[i].row];
        sortedMore[i] = more[keys[i].row];
    }
    std::copy(sorted.begin(), sorted.end(), begin);
    // Runs of equal keys where some text goes on are ordered by the next chunk.
    size_t i = 0;
    while (i < n) {
        size_t j = i + 1;
        bool anyMore = sortedMore[i] != 0;
        while (j < n && keys[j].key == keys[i].key) {
            anyMore = anyMore || sortedMore[j] != 0;
            ++j;
        }
        // A run where no text goes on holds equal texts and keeps its stable order.
        if (j - i > 1 && anyMore) sortTextRange(begin + i, begin + j, c, so, chunk + 1);
        i = j;
    }
}

// Computed columns use the rank counting sort, and non-field columns leave order as it is. NULLs
// are moved stably to the front, and the rest is sorted. Descending then rotates the NULLs to the
// end; for example, [n1, 5, n2, 3] gives [n1, n2, 3, 5] ascending and [5, 3, n1, n2] descending.
void Engine::sortByColumn(std::vector<uint32_t>& order, size_t c, SortOrder so) const {
    if (computed(c)) {
        sortComputed(order, c, so);
        return;
    }
    const int fi = fieldIndex(c);
    if (fi < 0 || order.size() < 2) return;
    const db::Column& col = query_->column(static_cast<size_t>(fi));
    auto mid = std::stable_partition(order.begin(), order.end(),
                                     [&col](uint32_t r) { return col.isNull(r); });
    const auto nulls = static_cast<size_t>(mid - order.begin());
    uint32_t* first = order.data() + nulls;
    uint32_t* last = order.data() + order.size();
    const auto n = static_cast<size_t>(last - first);
    if (col.kind() == db::FieldKind::Text || col.kind() == db::FieldKind::LongText) {
        sortTextRange(first, last, c, so, 0);
    } else {
        std::vector<KeyRow> keys(n);
        for (size_t i = 0; i < n; ++i) {
            const uint32_t r = first[i];
            uint64_t key = 0;
            switch (col.kind()) {
            case db::FieldKind::Double: key = doubleKey(col.number(r)); break;
            case db::FieldKind::Boolean: key = col.boolean(r) ? 1 : 0; break;
            case db::FieldKind::Integer: key = signedKey(col.integer(r)); break;
            case db::FieldKind::Date: key = signedKey(col.date(r)); break;
            case db::FieldKind::DateTime: key = signedKey(col.dateTime(r)); break;
            // Other kinds get key 0 and keep their relative order.
            default: break;
            }
            if (so == SortOrder::Descending) key = ~key;
            keys[i] = {key, r};
        }
        radixSort(keys);
        for (size_t i = 0; i < n; ++i) first[i] = keys[i].row;
    }
    if (so == SortOrder::Descending) std::rotate(order.begin(), mid, order.end());
}

// Equality as grouping sees it: text ignores case, NULL equals only NULL, and a column that is not
// a field puts all records in one group.
bool Engine::sameGroupValue(size_t c, uint32_t a, uint32_t b) const {
    if (const Computed* cc = computed(c)) return cc->rank[cc->index[a]] == cc->rank[cc->index[b]];
    const int fi = fieldIndex(c);
    if (fi < 0) return true;
    const db::Column& col = query_->column(static_cast<size_t>(fi));
    const bool na = col.isNull(a), nb = col.isNull(b);
    if (na || nb) return na == nb;
    switch (col.kind()) {
    case db::FieldKind::Text:
    case db::FieldKind::LongText:
        if (const Haystack* h = hay_[c].get()) return h->row(a) == h->row(b);
        return equalFolded(col.text(a), col.text(b));
    case db::FieldKind::Double: return doubleKey(col.number(a)) == doubleKey(col.number(b));
    case db::FieldKind::Boolean: return col.boolean(a) == col.boolean(b);
    case db::FieldKind::Integer: return col.integer(a) == col.integer(b);
    case db::FieldKind::Date: return col.date(a) == col.date(b);
    case db::FieldKind::DateTime: return col.dateTime(a) == col.dateTime(b);
    }
    return true;
}

// Sorts by the sort column, then by each group level from innermost to outermost. Each sort is
// stable, so outer levels decide first and the sort column breaks ties. rank numbers a level's
// distinct values right after that level's sort, so equal values share a rank in the final order.
// An empty order_ signals neither sort nor grouping.
void Engine::rebuildOrder() {
    order_.clear();
    groupRank_.clear();
    if (rows_ == 0 || (!sortColumn_ && levels_.empty())) {
        order_.shrink_to_fit();
        return;
    }
    order_.resize(rows_);
    std::iota(order_.begin(), order_.end(), 0u);
    if (sortColumn_) sortByColumn(order_, *sortColumn_, sortOrder_);
    groupRank_.resize(levels_.size());
    for (size_t l = levels_.size(); l-- > 0;) {
        const size_t c = levels_[l].column;
        sortByColumn(order_, c, levels_[l].order);
        auto& rank = groupRank_[l];
        rank.assign(rows_, 0);
        uint32_t current = 0;
        for (size_t i = 1; i < rows_; ++i) {
            if (!sameGroupValue(c, order_[i - 1], order_[i])) ++current;
            rank[order_[i]] = current;
        }
        rank[order_[0]] = 0;
    }
}

}  // namespace grid
