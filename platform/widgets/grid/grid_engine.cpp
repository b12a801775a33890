// The row engine's core: its columns, the reload of the rows, the display
// texts of values, the lookups of records and rows, and its memory.
#include "grid/internal/grid_engine.h"

#include <algorithm>
#include <chrono>

#include "grid/internal/grid_engine_haystack.h"

namespace grid {

Engine::Engine() = default;
Engine::~Engine() = default;

// Every per-column vector grows in step, so index c stays valid in all of them. The field is
// resolved only when an active query is attached.
size_t Engine::addColumn(EngineColumn column) {
    columns_.push_back(std::move(column));
    filters_.emplace_back();
    hay_.emplace_back();
    cents_.emplace_back();
    fieldIndex_.push_back(query_ && query_->active() ? query_->fieldIndex(columns_.back().field) : -1);
    computed_.emplace_back();
    if (columns_.back().compute) computeColumn(columns_.size() - 1);
    return columns_.size() - 1;
}

std::optional<db::FieldKind> Engine::kind(size_t c) const {
    // Computed columns always report Text. An unresolved field, or a missing query, gives no kind.
    if (computed(c)) return db::FieldKind::Text;
    const int fi = fieldIndex(c);
    if (fi < 0 || !query_) return std::nullopt;
    return query_->fields()[static_cast<size_t>(fi)].kind;
}

void Engine::clear() { reload(nullptr); }

void Engine::reload(const db::Query* query) {
    query_ = query;
    rows_ = query_ && query_->active() ? query_->recordCount() : 0;
    // Every field index is reset to -1 first, so a missing or closed query leaves all columns
    // unresolved.
    fieldIndex_.assign(columns_.size(), -1);
    // The columns of a closed query hold no values: nothing is read from them.
    if (query_ && query_->active())
        for (size_t c = 0; c < columns_.size(); ++c)
            fieldIndex_[c] = query_->fieldIndex(columns_[c].field);
    computeAll();
    regional_ = regional::current();
    dateCache_.clear();
    // The haystacks, cents and cached dates hold values of the old rows or the old regional
    // settings, so they are dropped.
    for (auto& h : hay_) h.reset();
    hay_.resize(columns_.size());
    cents_.clear();
    cents_.resize(columns_.size());
    for (size_t c = 0; c < filters_.size(); ++c) {
        Filter& f = filters_[c];
        f.bits.clear();
        f.count = 0;
        f.earlier.clear();
        // Filters are matched again against the new rows before the order, visibility and groups
        // are rebuilt. Visibility depends on the filter bits, and groups depend on the visible
        // records.
        if (!f.needle.empty()) matchAll(haystack(c), f.needle, f.bits, f.count);
    }
    rebuildOrder();
    rebuildVisible();
    rebuildGroups();
}

// ---------------------------------------------------------------------------
// Display texts

const std::string& Engine::dateText(int32_t days) const {
    // Memoised per day number; reload clears the cache whenever regional_ may have changed.
    auto it = dateCache_.find(days);
    if (it != dateCache_.end()) return it->second;
    int y = 0, m = 0, d = 0;
    civilFromDays(days, y, m, d);
    const std::chrono::year_month_day ymd{std::chrono::year{y},
                                          std::chrono::month{static_cast<unsigned>(m)},
                                          std::chrono::day{static_cast<unsigned>(d)}};
    return dateCache_.emplace(days, regional::formatDate(ymd, regional_)).first->second;
}

void Engine::appendDisplay(size_t c, uint32_t record, std::string& out) const {
    if (const Computed* cc = computed(c)) {
        if (record < rows_) out += cc->text(record);
        return;
    }
    const int fi = fieldIndex(c);
    // Nulls, records out of range and unresolved fields append nothing.
    if (fi < 0 || record >= rows_) return;
    const db::Column& col = query_->column(static_cast<size_t>(fi));
    if (col.isNull(record)) return;
    switch (col.kind()) {
    case db::FieldKind::Text:
    case db::FieldKind::LongText: out += col.text(record); break;
    case db::FieldKind::Boolean: out += col.boolean(record) ? "Da" : "Nu"; break;
    case db::FieldKind::Integer: {
        char buf[16];
        int n = 0;
        const int32_t v = col.integer(record);
        // Negating in unsigned arithmetic also handles INT32_MIN: -2147483648 gives u =
        // 2147483648. The digits go into buf in reverse, so -305 fills "503", then writes '-' and
        // "305".
        uint32_t u = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
        do {
            buf[n++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u != 0);
        if (v < 0) out.push_back('-');
        while (n > 0) out.push_back(buf[--n]);
        break;
    }
    case db::FieldKind::Double:
        // Without a number format, the column uses the general regional number text.
        if (columns_[c].number.empty())
            appendGeneralNumber(col.number(record), regional_, out);
        else
            columns_[c].number.append(col.number(record), regional_, out);
        break;
    case db::FieldKind::Date: {
        const EngineColumn& ec = columns_[c];
        if (ec.format.empty()) {
            out += dateText(col.date(record));
        } else {
            int y = 0, m = 0, d = 0;
            civilFromDays(col.date(record), y, m, d);
            ec.format.append(y, m, d, 0, 0, 0, out);
        }
        break;
    }
    case db::FieldKind::DateTime: {
        const int64_t us = col.dateTime(record);
        const int64_t perDay = int64_t{86400} * 1000000;
        int64_t days = us / perDay;
        int64_t rest = us % perDay;
        // Floors toward the earlier day. For example, us = -1 gives days = -1 and rest = perDay -
        // 1, which is 23:59:59 on the day before day 0.
        if (rest < 0) {
            rest += perDay;
            --days;
        }
        const auto secs = static_cast<int>(rest / 1000000);
        const int hh = secs / 3600, mi = secs / 60 % 60, ss = secs % 60;
        const EngineColumn& ec = columns_[c];
        if (ec.format.empty()) {
            out += dateText(static_cast<int32_t>(days));
            // The default format shows the time only when it is not exactly midnight.
            if (secs != 0) {
                out.push_back(' ');
                out += regional::formatTime(hh, mi, ss, regional_);
            }
        } else {
            int y = 0, m = 0, d = 0;
            civilFromDays(days, y, m, d);
            ec.format.append(y, m, d, hh, mi, ss, out);
        }
        break;
    }
    }
}

std::string Engine::displayText(size_t c, uint32_t record) const {
    std::string out;
    appendDisplay(c, record, out);
    return out;
}

bool Engine::isNull(size_t c, uint32_t record) const {
    // A computed column counts an empty text as null.
    if (const Computed* cc = computed(c)) return record >= rows_ || cc->text(record).empty();
    const int fi = fieldIndex(c);
    if (fi < 0 || record >= rows_) return true;
    return query_->column(static_cast<size_t>(fi)).isNull(record);
}

bool Engine::isNumeric(size_t c) const {
    const auto k = kind(c);
    return k && (*k == db::FieldKind::Double || *k == db::FieldKind::Integer);
}

double Engine::number(size_t c, uint32_t record) const {
    const int fi = fieldIndex(c);
    // Computed, unresolved, null and non-numeric values all count as 0.
    if (fi < 0 || record >= rows_) return 0;
    const db::Column& col = query_->column(static_cast<size_t>(fi));
    if (col.isNull(record)) return 0;
    if (col.kind() == db::FieldKind::Double) return col.number(record);
    if (col.kind() == db::FieldKind::Integer) return col.integer(record);
    return 0;
}

void Engine::appendFoldedValue(size_t c, uint32_t record, std::string& out) const {
    if (const Computed* cc = computed(c)) {
        appendFolded(cc->text(record), out);
        return;
    }
    const int fi = fieldIndex(c);
    if (fi < 0) return;
    const db::Column& col = query_->column(static_cast<size_t>(fi));
    if (col.isNull(record)) return;
    if (col.kind() == db::FieldKind::Text || col.kind() == db::FieldKind::LongText) {
        appendFolded(col.text(record), out);
        return;
    }
    const size_t start = out.size();
    appendDisplay(c, record, out);
    // Digits and separators fold to themselves; month names and the like may not.
    if (!isAscii(std::string_view(out).substr(start))) {
        const std::string shown = out.substr(start);
        out.resize(start);
        appendFolded(shown, out);
    } else {
        for (size_t i = start; i < out.size(); ++i)
            if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] + 32);
    }
}

long Engine::recordAt(size_t viewRow) const {
    if (viewRow >= viewRowCount()) return -1;
    const uint32_t e = viewEntry(viewRow);
    // A flagged entry is a group index; any other entry is an index into visible_.
    if ((e & kGroupFlag) != 0) return -1;
    return static_cast<long>(visible_[e]);
}

std::optional<size_t> Engine::visibleIndexOf(uint32_t record) const {
    // A linear scan over the visible records.
    const auto it = std::find(visible_.begin(), visible_.end(), record);
    if (it == visible_.end()) return std::nullopt;
    return static_cast<size_t>(it - visible_.begin());
}

size_t Engine::memoryBytes() const {
    // The estimate uses capacities, not sizes, and counts only buffers the engine owns, not the
    // query's column data.
    size_t bytes = order_.capacity() * sizeof(uint32_t) + visible_.capacity() * sizeof(uint32_t) +
                   groups_.capacity() * sizeof(Group) + viewRows_.capacity() * sizeof(uint32_t);
    for (const auto& rank : groupRank_) bytes += rank.capacity() * sizeof(uint32_t);
    for (const Filter& f : filters_) {
        bytes += f.bits.capacity() * sizeof(uint64_t);
        for (const auto& e : f.earlier) bytes += e.bits.capacity() * sizeof(uint64_t) + e.needle.capacity();
    }
    for (const auto& cs : cents_)
        if (cs) bytes += sizeof(Cents) + cs->values.capacity() * sizeof(int32_t);
    for (const auto& h : hay_)
        if (h) bytes += sizeof(Haystack) + h->buf.capacity() + h->off.capacity() * sizeof(size_t);
    for (const auto& [day, text] : dateCache_) bytes += sizeof(day) + sizeof(text) + text.capacity();
    return bytes;
}

}  // namespace grid
