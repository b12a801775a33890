// The most memory this process has held resident so far, in KiB (the peak
// working set on Windows). 0 when the system does not say.
#pragma once

#include <cstddef>

namespace testdb {

size_t peakResidentKiB();

}  // namespace testdb
