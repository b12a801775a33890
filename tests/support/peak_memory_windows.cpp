/*
 * Peak working set from GetProcessMemoryInfo, converted from bytes to KiB; 0 when the call fails.
 */
#include "support/peak_memory.h"

#include <windows.h>
#include <psapi.h>

namespace testdb {

size_t peakResidentKiB() {
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.PeakWorkingSetSize / 1024;
}

}  // namespace testdb
