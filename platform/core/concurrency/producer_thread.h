// A thread that makes items one after another and hands them to its owner in
// the order made, at most `inFlight` at a time (made and not yet given back),
// so a fast producer waits for its reader instead of filling memory.
//
// The producer is called as produce(Item& item) with an item whose storage a
// given-back item lent (cleared by the producer as it needs); it returns false
// at its end, leaving item unused. A failure it throws is kept and thrown by
// take() once the items made before it have been taken, so the owner sees
// what it would have seen producing in turn. The producer runs until its end,
// its failure, or the ProducerThread's destruction, which stops it after the
// item under way and waits for it on every path (a failure of the owner
// included). Starting the thread may throw std::system_error: the owner then
// does the work in turn.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace concurrency {

template <class Item>
class ProducerThread {
public:
    using Produce = std::function<bool(Item& item)>;

    ProducerThread(size_t inFlight, Produce produce)
        : inFlight_(inFlight < 1 ? 1 : inFlight), produce_(std::move(produce)), thread_([this] { run(); }) {}
    ~ProducerThread() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    ProducerThread(const ProducerThread&) = delete;
    ProducerThread& operator=(const ProducerThread&) = delete;

    // The next item, or nullopt after the last; throws the producer's failure
    // in its place. Give the item back when done with it.
    std::optional<Item> take() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !ready_.empty() || finished_; });
        if (ready_.empty()) {
            if (failure_) std::rethrow_exception(failure_);
            return std::nullopt;
        }
        Item item = std::move(ready_.front());
        ready_.pop_front();
        return item;
    }
    // An item the owner is done with: its storage serves a later one, and the
    // producer may make one more.
    void giveBack(Item&& item) {
        {
            std::lock_guard lock(mutex_);
            spare_.push_back(std::move(item));
            --made_;
        }
        changed_.notify_all();
    }

private:
    void run() {
        for (;;) {
            Item item;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return made_ < inFlight_ || stopped_; });
                if (stopped_) return;
                if (!spare_.empty()) {
                    item = std::move(spare_.back());
                    spare_.pop_back();
                }
            }
            bool more = false;
            std::exception_ptr failure;
            try {
                more = produce_(item);
            } catch (...) {
                failure = std::current_exception();
            }
            {
                std::lock_guard lock(mutex_);
                if (more && !failure) {
                    ready_.push_back(std::move(item));
                    ++made_;
                } else {
                    failure_ = failure;
                    finished_ = true;
                }
            }
            changed_.notify_all();
            if (!more || failure) return;
        }
    }

    const size_t inFlight_;
    const Produce produce_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item> ready_;
    std::vector<Item> spare_;
    size_t made_ = 0;  // items made and not yet given back
    bool finished_ = false;
    bool stopped_ = false;
    std::exception_ptr failure_;
    std::thread thread_;  // last: started once everything above exists
};

}  // namespace concurrency
