#include "collections/report/internal/two_threads.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace report::detail {

namespace {

struct Blocks {
    int first, last, rows;
    int count() const { return (last - first) / rows + 1; }
    int from(int block) const { return first + block * rows; }
    int to(int block) const { return std::min(last, first + (block + 1) * rows - 1); }
};

// The helper thread of blocksInTwo: formats the odd-numbered blocks in
// turn, keeping at most two texts ahead of the caller. Stopped and joined
// when it goes, on every path.
class Helper {
public:
    Helper(const Blocks& blocks, const std::function<void(int, int, std::string&)>& format)
        : blocks_(blocks), format_(format), thread_([this] { work(); }) {}
    ~Helper() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    // The next odd-numbered block's text; throws the helper's failure in
    // its place.
    std::string take() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !ready_.empty() || finished_; });
        if (ready_.empty()) {
            if (failure_) std::rethrow_exception(failure_);
            throw std::logic_error("blocksInTwo: the helper has no block left");
        }
        std::string text = std::move(ready_.front());
        ready_.pop_front();
        lock.unlock();
        changed_.notify_all();
        return text;
    }
    // A text the caller is done with: its storage serves a later block.
    void giveBack(std::string&& text) {
        std::lock_guard lock(mutex_);
        spare_.push_back(std::move(text));
    }

private:
    void work() {
        for (int block = 1; block < blocks_.count(); block += 2) {
            std::string text;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return ready_.size() < 2 || stopped_; });
                if (stopped_) return;
                if (!spare_.empty()) {
                    text = std::move(spare_.back());
                    spare_.pop_back();
                }
            }
            text.clear();
            std::exception_ptr failure;
            try {
                format_(blocks_.from(block), blocks_.to(block), text);
            } catch (...) {
                failure = std::current_exception();
            }
            {
                std::lock_guard lock(mutex_);
                if (failure) {
                    failure_ = failure;
                    finished_ = true;
                } else {
                    ready_.push_back(std::move(text));
                }
            }
            changed_.notify_all();
            if (failure) return;
        }
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        changed_.notify_all();
    }

    const Blocks blocks_;
    const std::function<void(int, int, std::string&)>& format_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> ready_;
    std::vector<std::string> spare_;
    bool finished_ = false;
    bool stopped_ = false;
    std::exception_ptr failure_;
    std::thread thread_;  // last: started once everything above exists
};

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
    if (last - first + 1 < kRowsForTwoThreads) return measure(first, last);
    const int middle = first + (last - first) / 2;
    uint64_t upper = 0;
    std::exception_ptr failure;
    std::thread helper;
    try {
        helper = std::thread([&] {
            try {
                upper = measure(middle + 1, last);
            } catch (...) {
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
        helper.join();
        throw;
    }
    helper.join();
    if (failure) std::rethrow_exception(failure);
    return lower + upper;
}

void blocksInTwo(int first, int last, int blockRows, const std::function<void(int, int)>& own,
                 const std::function<void(int, int, std::string&)>& format,
                 const std::function<void(std::string&)>& theirs) {
    if (last < first) return;
    const Blocks blocks{first, last, std::max(1, blockRows)};
    if (last - first + 1 < kRowsForTwoThreads || blocks.count() < 2) {
        blocksInOne(blocks, own, format, theirs);
        return;
    }
    std::optional<Helper> helper;
    try {
        helper.emplace(blocks, format);
    } catch (const std::system_error&) {  // no thread to be had: in turn
        blocksInOne(blocks, own, format, theirs);
        return;
    }
    for (int block = 0; block < blocks.count(); ++block) {
        if (block % 2 == 0) {
            own(blocks.from(block), blocks.to(block));
        } else {
            std::string text = helper->take();
            theirs(text);
            helper->giveBack(std::move(text));
        }
    }
}

}  // namespace report::detail
