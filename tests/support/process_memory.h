// The memory this process holds resident (the working set on Windows), now
// and at its most so far, in KiB. 0 when the system does not say.
#pragma once

#include <cstddef>

namespace testdb {

size_t residentKiB();
size_t peakResidentKiB();

}  // namespace testdb
