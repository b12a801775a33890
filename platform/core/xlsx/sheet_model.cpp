/*
 * Storage for loaded texts and cells. StringPool appends texts back to back into blocks made of
 * fixed-size slices, records one slice entry per slice, and keeps each text's end offset in chunks
 * of 2^kEndsBits entries. CellStore hands out blocks of kBlockSize cells, the first kHeapBlocks
 * from the heap and the rest carved from large pages. lowerBound binary-searches the cells by key
 * and needs them sorted.
 */
#include "xlsx/internal/sheet_model.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "xlsx/internal/messages.h"
#include "xlsx/workbook.h"

namespace xlsx::detail {

uint32_t StringPool::add(std::string_view text) {
    if (count_ >= std::numeric_limits<uint32_t>::max()) throw LoadError(msg::outOfMemory());
    if (used_ + text.size() > blockEnd_) {
        // A new block, of whole slices, large enough for the text.
        size_t slices = std::max<size_t>(1, (text.size() + kBlockBytes - 1) / kBlockBytes);
        const uint64_t start = blockEnd_;
        char* const block = newBlock(slices);
        // Offsets are kept as 32-bit values, so the pool's total size must stay within that range.
        if (start + slices * kBlockBytes > std::numeric_limits<uint32_t>::max())
            throw LoadError(msg::outOfMemory());
        for (size_t k = 0; k < slices; ++k) slices_.push_back({block, start});
        free_ = block;
        used_ = start;
        blockEnd_ = start + slices * kBlockBytes;
    }
    if (!text.empty()) std::memcpy(free_, text.data(), text.size());
    free_ += text.size();
    used_ += text.size();
    // A new chunk of end offsets starts at every multiple of 2^kEndsBits texts.
    if ((count_ & ((size_t{1} << kEndsBits) - 1)) == 0)
        ends_.push_back(std::make_unique_for_overwrite<uint32_t[]>(size_t{1} << kEndsBits));
    ends_.back()[count_ & ((size_t{1} << kEndsBits) - 1)] = static_cast<uint32_t>(used_);
    return static_cast<uint32_t>(count_++);
}

// A block of at least `slices` slices; slices becomes what it holds (a large
// block holds whole large pages).
char* StringPool::newBlock(size_t& slices) {
    constexpr size_t kHeapBlocks = 1;
    // The first block comes from the heap; later ones from large_, whose size may round up, so
    // slices is updated to what the block really holds.
    if (blocks_.size() < kHeapBlocks) {
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(slices * kBlockBytes));
        return blocks_.back().get();
    }
    large_.emplace_back(slices * kBlockBytes);
    slices = large_.back().size() / kBlockBytes;
    return large_.back().data();
}

void CellStore::addBlock() {
    if (heap_.size() < kHeapBlocks) {
        heap_.push_back(std::make_unique_for_overwrite<Cell[]>(kBlockSize));
        blocks_.push_back(heap_.back().get());
        return;
    }
    constexpr size_t kBlockBytes = kBlockSize * sizeof(Cell);
    // A large page is carved into cell blocks until the next one no longer fits; then a new page
    // starts.
    if (large_.empty() || (largeUsed_ + 1) * kBlockBytes > large_.back().size()) {
        large_.emplace_back(os::kLargePageBytes);
        largeUsed_ = 0;
    }
    Cell* const block = reinterpret_cast<Cell*>(large_.back().data() + largeUsed_ * kBlockBytes);
    std::uninitialized_default_construct_n(block, kBlockSize);  // plain cells: nothing is written
    ++largeUsed_;
    blocks_.push_back(block);
}

size_t CellStore::lowerBound(uint64_t key) const {
    size_t lo = 0, hi = size_;
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        // The result is the first index whose key is not below key, or size_ when there is none.
        if ((*this)[mid].key() < key) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

}  // namespace xlsx::detail
