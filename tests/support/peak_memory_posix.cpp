#include "support/peak_memory.h"

#include <sys/resource.h>

namespace testdb {

size_t peakResidentKiB() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    return static_cast<size_t>(usage.ru_maxrss);  // KiB on Linux
}

}  // namespace testdb
