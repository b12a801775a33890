// Inflating a part on a second thread while the caller reads the pieces
// already inflated: a bounded ring of buffers between the two.
//
// The inflating thread stops at the end of the part, at its first failure
// (kept and thrown by take() once the pieces before it have been read, so the
// reader sees what it would have seen reading in turn), or when the ReadAhead
// is destroyed: the destructor stops it and waits for it on every path, a
// failure of the reader included.
#pragma once

#include <array>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "xlsx/internal/package.h"

namespace xlsx::detail {

class ReadAhead {
public:
    ReadAhead(Package::PartInflater& inflater, size_t pieceBytes) : inflater_(inflater) {
        for (Slot& slot : slots_) slot.bytes.resize(pieceBytes);
        thread_ = std::thread([this] { inflate(); });
    }
    ~ReadAhead() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next piece, or nullopt at the end of the part; throws the
    // inflater's failure in its place. The piece stays valid until release().
    std::optional<std::string_view> take() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return filled_ > 0 || finished_; });
        if (filled_ == 0) {
            if (failure_) std::rethrow_exception(failure_);
            return std::nullopt;
        }
        const Slot& slot = slots_[head_];
        return std::string_view(slot.bytes.data(), slot.size);
    }
    // Gives the piece take() returned back to the inflating thread.
    void release() {
        {
            std::lock_guard lock(mutex_);
            head_ = (head_ + 1) % slots_.size();
            --filled_;
        }
        changed_.notify_all();
    }

private:
    struct Slot {
        std::vector<char> bytes;
        size_t size = 0;
    };

    void inflate() {
        size_t tail = 0;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return filled_ < slots_.size() || stopped_; });
                if (stopped_) return;
            }
            // The slot at tail is ours until it is published below.
            Slot& slot = slots_[tail];
            size_t got = 0;
            std::exception_ptr failure;
            try {
                got = inflater_.next(slot.bytes.data(), slot.bytes.size());
            } catch (...) {
                failure = std::current_exception();
            }
            {
                std::lock_guard lock(mutex_);
                if (failure || got == 0) {
                    failure_ = failure;
                    finished_ = true;
                } else {
                    slot.size = got;
                    tail = (tail + 1) % slots_.size();
                    ++filled_;
                }
            }
            changed_.notify_all();
            if (failure || got == 0) return;
        }
    }

    Package::PartInflater& inflater_;
    std::array<Slot, 4> slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t head_ = 0;     // the next slot to read
    size_t filled_ = 0;   // slots inflated and not yet released
    bool finished_ = false;
    bool stopped_ = false;
    std::exception_ptr failure_;
    std::thread thread_;  // last: started once everything above exists
};

}  // namespace xlsx::detail
