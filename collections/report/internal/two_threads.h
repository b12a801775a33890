// The rows of a report shared between the calling thread and one helper
// thread: measuring the upload and writing it take the two cores a
// workstation has at least, and give the same result as one thread would.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace report::detail {

// Below this many rows one thread does the work: a second would cost more
// than it saves.
inline constexpr int kRowsForTwoThreads = 1024;

// The sum of measure(from, to) over the rows first..last: the upper half of
// the rows measured on the helper thread meanwhile.
uint64_t sumInTwo(int first, int last, const std::function<uint64_t(int from, int to)>& measure);

// Rows first..last in blocks of blockRows, block 0 first. The caller's
// thread handles the even-numbered blocks itself (own); the helper formats
// the odd-numbered ones (format appends a block's text to an empty string),
// and the caller receives each of those texts in its place in the order
// (theirs). At most two of the helper's texts wait at a time. A failure on
// either side ends both threads; the caller sees the first failure in the
// order of the rows, after everything that came before it.
void blocksInTwo(int first, int last, int blockRows, const std::function<void(int from, int to)>& own,
                 const std::function<void(int from, int to, std::string& out)>& format,
                 const std::function<void(std::string& text)>& theirs);

}  // namespace report::detail
