// The row engine's filter: the folded texts of a column, the search of a
// needle in them (a bitmap of the records per column), the visible records,
// and the prefix search of incremental search.
#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

#include "grid/internal/grid_engine.h"
#include "grid/internal/grid_engine_haystack.h"
#include "text/find_bytes.h"

namespace grid {

namespace {

// Record r's bit lives in word r / 64 at position r % 64; for example, r = 70 is word 1, bit 6.
// The vector must hold at least (rows_ + 63) / 64 words.
inline bool testBit(const std::vector<uint64_t>& bits, uint32_t r) {
    return ((bits[r >> 6] >> (r & 63)) & 1u) != 0;
}
inline void setBit(std::vector<uint64_t>& bits, uint32_t r) {
    bits[r >> 6] |= uint64_t{1} << (r & 63);
}

}  // namespace

// Builds on first use the folded, searchable text of column c, then caches it. Search, prefix
// search and text sorting all read this text. For a text field whose values lie back to back, it
// is one folded copy of the whole span, and the column and its start are kept instead of offsets.
// In every other case, each record's folded value is followed by a NUL, and off marks where each
// record begins.
const Engine::Haystack& Engine::haystack(size_t c) {
    if (hay_[c]) return *hay_[c];
    auto h = std::make_unique<Haystack>();
    const int fi = fieldIndex(c);
    // col is null when the column is not a field of the query or there are no rows, so rows_ - 1
    // below is never reached with zero rows.
    const db::Column* col = fi >= 0 && rows_ > 0 ? &query_->column(static_cast<size_t>(fi)) : nullptr;
    if (col && (col->kind() == db::FieldKind::Text || col->kind() == db::FieldKind::LongText)) {
        // The column's values lie back to back: fold them in one pass.
        const char* base = col->text(0).data();
        const std::string_view last = col->text(rows_ - 1);
        const std::string_view all(base, static_cast<size_t>(last.data() + last.size() - base));
        h->buf.resize(all.size());
        // If foldSameLength fails, the buffer is emptied and the per-record layout below is built
        // instead.
        if (foldSameLength(all, h->buf.data())) {
            h->col = col;
            h->base = base;
            hay_[c] = std::move(h);
            return *hay_[c];
        }
        h->buf.clear();
    }
    // There are rows_ + 1 offsets, so record r spans off[r] up to off[r + 1], its trailing NUL
    // included.
    h->off.resize(rows_ + 1);
    h->off[0] = 0;
    // Twelve bytes a record is only a starting capacity. The buffer grows as needed and is trimmed
    // after the loop.
    h->buf.reserve(rows_ * 12);
    for (uint32_t r = 0; r < rows_; ++r) {
        // A column with neither a field nor a computed value gets an empty text, so only the NUL
        // is stored. setFilter strips NULs from the needle, so a match can never include the
        // separator.
        if (fi >= 0 || computed(c)) appendFoldedValue(c, r, h->buf);
        h->buf.push_back('\0');
        h->off[r + 1] = h->buf.size();
    }
    h->buf.shrink_to_fit();
    hay_[c] = std::move(h);
    return *hay_[c];
}

// Searches the whole buffer in one pass instead of record by record. Each hit is mapped to its
// record, which is marked if the needle ends inside that record. The search then jumps to the next
// record's start, so each record is tested at most once per hit.
void Engine::matchAll(const Haystack& h, std::string_view needle, std::vector<uint64_t>& bits,
                      size_t& count) const {
    // One bit per record, rounded up to whole words; for example, 100 rows take 2 words. An empty
    // needle or zero rows leaves every bit clear and count at 0.
    bits.assign((rows_ + 63) / 64, 0);
    count = 0;
    if (rows_ == 0 || needle.empty()) return;
    const char* base = h.buf.data();
    const char* end = base + h.buf.size();
    const char* p = base;
    size_t r = 0;
    while (p < end) {
        // A one-byte needle uses memchr; longer needles use findBytes.
        const void* hit = needle.size() == 1
                              ? std::memchr(p, needle[0], static_cast<size_t>(end - p))
                              : text::findBytes(p, static_cast<size_t>(end - p), needle);
        if (!hit) break;
        const auto pos = static_cast<size_t>(static_cast<const char*>(hit) - base);
        // The record holding pos: the last r whose text starts at or before
        // it. Hits come in order, so gallop forward from the previous one.
        if (r + 1 < rows_ && h.begin(r + 1) <= pos) {
            size_t lo = r + 1, step = 1;
            while (lo + step < rows_ && h.begin(lo + step) <= pos) {
                lo += step;
                step *= 2;
            }
            // hi starts as the first index known to begin after pos, capped at rows_.
            size_t hi = std::min(lo + step, rows_);   // begin(hi) > pos, or hi == rows_
            while (hi - lo > 1) {
                const size_t mid = lo + (hi - lo) / 2;
                if (h.begin(mid) <= pos)
                    lo = mid;
                else
                    hi = mid;
            }
            r = lo;
        }
        const size_t rowEnd = h.end(r);
        // A hit that starts in record r but runs past its end does not count. The search restarts
        // at record r + 1, so a match lying wholly inside that record is still found.
        if (pos + needle.size() <= rowEnd) {
            setBit(bits, static_cast<uint32_t>(r));
            ++count;
        }
        // Whether it matched or ran past its record, the rest of the record
        // has nothing more to give.
        if (r + 1 >= rows_) break;
        p = base + h.begin(r + 1);
        ++r;
    }
}

// Returns true only when the folded needle changed and visible_ and the groups were rebuilt. It
// returns false for an out-of-range column, identical text, or text that folds to the same needle.
// There are three ways to the new result: a remembered earlier one, narrowing the previous one, or
// a full scan.
bool Engine::setFilter(size_t c, std::string_view text) {
    if (c >= filters_.size()) return false;
    Filter& f = filters_[c];
    if (f.text == text) return false;
    f.text.assign(text);
    std::string needle = folded(text);
    needle.erase(std::remove(needle.begin(), needle.end(), '\0'), needle.end());
    if (needle == f.needle) return false;
    // The outgoing needle and bits go into the history before f.needle is overwritten, so deleting
    // back to it later finds them.
    remember(f);   // the previous result, before it is replaced
    const std::string previous = std::move(f.needle);
    f.needle = std::move(needle);
    // A needle that folds to empty turns the column's filter off.
    if (f.needle.empty()) {
        f.bits.clear();
        f.count = 0;
        rebuildVisible();
        rebuildGroups();
        return true;
    }
    for (const Filter::Earlier& e : f.earlier) {
        if (e.needle != f.needle) continue;
        // Typed before (and now deleted back to): its result is at hand.
        f.bits = e.bits;
        f.count = e.count;
        rebuildVisible();
        rebuildGroups();
        return true;
    }
    const Haystack& h = haystack(c);
    // The new needle narrows the result when it contains the previous one; for example, "ab"
    // becoming "abc" or "xab". Any record holding "abc" also holds "ab", so only records already
    // marked need checking.
    const bool narrows = !previous.empty() && f.needle.find(previous) != std::string::npos;
    if (!narrows) {
        matchAll(h, f.needle, f.bits, f.count);
        rebuildVisible();
        rebuildGroups();
        return true;
    }
    // Only the records that matched the previous text can match this one.
    if (f.count * 8 > rows_) {
        std::vector<uint64_t> bits;
        size_t count = 0;
        matchAll(h, f.needle, bits, count);
        count = 0;
        for (size_t w = 0; w < bits.size(); ++w) {
            bits[w] &= f.bits[w];
            count += static_cast<size_t>(std::popcount(bits[w]));
        }
        f.bits.swap(bits);
        f.count = count;
    } else {
        size_t count = 0;
        for (size_t w = 0; w < f.bits.size(); ++w) {
            uint64_t word = f.bits[w];
            uint64_t kept = 0;
            while (word != 0) {
                const int b = std::countr_zero(word);
                // Clears the lowest set bit, the one just taken.
                word &= word - 1;
                const auto r = static_cast<uint32_t>(w * 64 + static_cast<size_t>(b));
                if (h.row(r).find(f.needle) != std::string_view::npos) {
                    kept |= uint64_t{1} << b;
                    ++count;
                }
            }
            f.bits[w] = kept;
        }
        f.count = count;
    }
    // The new set is a subset of the old one, so removing unmarked records from visible_ keeps its
    // sort order and avoids a full rebuildVisible.
    const auto& bits = f.bits;
    visible_.erase(std::remove_if(visible_.begin(), visible_.end(),
                                  [&bits](uint32_t r) { return !testBit(bits, r); }),
                   visible_.end());
    rebuildGroups();
    return true;
}

// Keeps at most 16 earlier results, oldest first and one per needle. A repeat needle moves to the
// end, and the oldest entry is dropped when the history is full.
void Engine::remember(Filter& f) {
    if (f.needle.empty()) return;
    constexpr size_t kKept = 16;
    std::erase_if(f.earlier, [&f](const Filter::Earlier& e) { return e.needle == f.needle; });
    if (f.earlier.size() >= kKept) f.earlier.erase(f.earlier.begin());
    f.earlier.push_back({f.needle, f.bits, f.count});
}

// Returns the text as typed, not the folded needle, and an empty string for an out-of-range
// column.
const std::string& Engine::filterText(size_t c) const {
    static const std::string none;
    return c < filters_.size() ? filters_[c].text : none;
}

// Looks at needles, so text that folds to nothing is not an active filter.
bool Engine::hasFilter() const {
    return std::any_of(filters_.begin(), filters_.end(),
                       [](const Filter& f) { return !f.needle.empty(); });
}

// Resets every filter, its history included. visible_ and the groups are rebuilt only if some
// filter was active.
bool Engine::clearFilters() {
    bool had = false;
    for (Filter& f : filters_) {
        had = had || !f.needle.empty();
        f = Filter{};
    }
    if (had) {
        rebuildVisible();
        rebuildGroups();
    }
    return had;
}

// visible_ holds the records passing every active filter, following order_ when it is set and
// otherwise ascending record numbers.
void Engine::rebuildVisible() {
    std::vector<const std::vector<uint64_t>*> active;
    for (const Filter& f : filters_)
        if (!f.needle.empty()) active.push_back(&f.bits);
    visible_.clear();
    if (rows_ == 0) {
        visible_.shrink_to_fit();
        return;
    }
    // order_ is empty only when there is neither a sort nor grouping.
    if (order_.empty()) {
        if (active.empty()) {
            visible_.resize(rows_);
            std::iota(visible_.begin(), visible_.end(), 0u);
            return;
        }
        // Counting the ANDed words first lets the second pass fill visible_ with one exact
        // allocation.
        size_t count = 0;
        const size_t words = (rows_ + 63) / 64;
        for (size_t w = 0; w < words; ++w) {
            uint64_t word = (*active[0])[w];
            for (size_t k = 1; k < active.size(); ++k) word &= (*active[k])[w];
            count += static_cast<size_t>(std::popcount(word));
        }
        visible_.reserve(count);
        for (size_t w = 0; w < words; ++w) {
            uint64_t word = (*active[0])[w];
            for (size_t k = 1; k < active.size(); ++k) word &= (*active[k])[w];
            while (word != 0) {
                visible_.push_back(static_cast<uint32_t>(w * 64 + static_cast<size_t>(std::countr_zero(word))));
                word &= word - 1;
            }
        }
        return;
    }
    if (active.empty()) {
        visible_ = order_;
        return;
    }
    for (uint32_t r : order_) {
        bool pass = true;
        for (const auto* bits : active)
            if (!testBit(*bits, r)) {
                pass = false;
                break;
            }
        if (pass) visible_.push_back(r);
    }
}

// Returns a position in visible_, not a record number. The search starts at start and wraps around
// once; a start past the end begins at 0. For example, with n = 5 and start = 3, it tests 3, 4, 0,
// 1 and 2.
std::optional<size_t> Engine::findPrefix(size_t c, std::string_view prefix, size_t start) {
    const size_t n = visible_.size();
    if (c >= columns_.size() || n == 0) return std::nullopt;
    const std::string needle = folded(prefix);
    const Haystack& h = haystack(c);
    if (start >= n) start = 0;
    for (size_t k = 0; k < n; ++k) {
        const size_t i = start + k < n ? start + k : start + k - n;
        if (h.row(visible_[i]).starts_with(needle)) return i;
    }
    return std::nullopt;
}

}  // namespace grid
