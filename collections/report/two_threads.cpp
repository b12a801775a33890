/*
 * Splits a range of rows between the calling thread and one helper thread, or does all the work on
 * the calling thread when there are fewer than kRowsForTwoThreads rows or no thread can be
 * started. sumInTwo measures the two halves at the same time and adds them. blocksInTwo cuts the
 * rows into Blocks: the caller runs own on the even blocks, while a ProducerThread formats the odd
 * blocks into strings that the caller takes, passes to theirs and gives back. The caller's calls
 * of own and theirs come in the same block order as in blocksInOne.
 */
#include "collections/report/internal/two_threads.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "concurrency/producer_thread.h"

namespace report::detail {

namespace {

// Cuts first..last into blocks of rows each, where only the last block may be shorter. For first
// 0, last 2499 and rows 1000, count is 2499/1000+1 = 3, and block 2 runs from 2000 to min(2499,
// 2999) = 2499.
struct Blocks {
    int first, last, rows;
    int count() const { return (last - first) / rows + 1; }
    int from(int block) const { return first + block * rows; }
    int to(int block) const { return std::min(last, first + (block + 1) * rows - 1); }
};

// Reuses one string for every odd block and clears it each time, because format appends and theirs
// must see only that block's text.
void blocksInOne(const Blocks& blocks, const std::function<void(int, int)>& own,
                 const std::function<void(int, int, std::string&)>& format,
                 const std::function<void(std::string&)>& theirs) {
    std::string text;
    for (int block = 0; block < blocks.count(); ++block) {
        if (block % 2 == 0) {
            own(blocks.from(block), blocks.to(block));
        } else {
            text.clear();
            format(blocks.from(block), blocks.to(block), text);
            theirs(text);
        }
    }
}

}  // namespace

uint64_t sumInTwo(int first, int last, const std::function<uint64_t(int, int)>& measure) {
    // For 1023 rows this is a single call on this thread.
    if (last - first + 1 < kRowsForTwoThreads) return measure(first, last);
    // For 0..2000, middle is 1000: this thread measures 1001 rows and the helper measures 1000.
    const int middle = first + (last - first) / 2;
    uint64_t upper = 0;
    std::exception_ptr failure;
    std::thread helper;
    try {
        helper = std::thread([&] {
            try {
                upper = measure(middle + 1, last);
            } catch (...) {
                // The exception is kept for the caller, because an exception that escapes a
                // std::thread's function calls std::terminate.
                failure = std::current_exception();
            }
        });
    } catch (const std::system_error&) {  // no thread to be had: in turn
        return measure(first, last);
    }
    uint64_t lower = 0;
    try {
        lower = measure(first, middle);
    } catch (...) {
        // The helper must be joined before rethrowing, because destroying a joinable std::thread
        // calls std::terminate. The lower half's failure wins.
        helper.join();
        throw;
    }
    helper.join();
    // The upper half's failure is reported only after the lower half has succeeded, which keeps
    // the order of the rows.
    if (failure) std::rethrow_exception(failure);
    return lower + upper;
}

void blocksInTwo(int first, int last, int blockRows, const std::function<void(int, int)>& own,
                 const std::function<void(int, int, std::string&)>& format,
                 const std::function<void(std::string&)>& theirs) {
    if (last < first) return;
    // Clamping the block size to at least 1 keeps count() from dividing by zero.
    const Blocks blocks{first, last, std::max(1, blockRows)};
    // With a single block there is no odd block for the helper.
    if (last - first + 1 < kRowsForTwoThreads || blocks.count() < 2) {
        blocksInOne(blocks, own, format, theirs);
        return;
    }
    // The helper formats the odd-numbered blocks in turn, at most two texts
    // ahead of this thread (a third in its hands).
    int next = 1;
    std::optional<concurrency::ProducerThread<std::string>> helper;
    try {
        // next is captured by value and the lambda is mutable, so the counter belongs to the
        // helper alone. It steps 1, 3, 5 and so on, matching the order of take() below.
        helper.emplace(3, [&blocks, &format, next](std::string& text) mutable {
            if (next >= blocks.count()) return false;
            text.clear();
            format(blocks.from(next), blocks.to(next), text);
            next += 2;
            return true;
        });
    } catch (const std::system_error&) {  // no thread to be had: in turn
        blocksInOne(blocks, own, format, theirs);
        return;
    }
    for (int block = 0; block < blocks.count(); ++block) {
        if (block % 2 == 0) {
            own(blocks.from(block), blocks.to(block));
        } else {
            std::optional<std::string> text = helper->take();
            // An empty take here means the helper stopped before reaching this odd block.
            if (!text) throw std::logic_error("blocksInTwo: the helper has no block left");
            theirs(*text);
            helper->giveBack(std::move(*text));
        }
    }
}

}  // namespace report::detail
