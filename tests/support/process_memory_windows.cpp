/*
 * Both figures come from a GetProcessMemoryInfo call each, converted from bytes to KiB; a failed
 * call yields zeroed counters and so 0.
 */
#include "support/process_memory.h"

#include <windows.h>
#include <psapi.h>

namespace testdb {

namespace {

PROCESS_MEMORY_COUNTERS counters() {
    PROCESS_MEMORY_COUNTERS c{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c)) return {};
    return c;
}

}  // namespace

size_t residentKiB() { return counters().WorkingSetSize / 1024; }
size_t peakResidentKiB() { return counters().PeakWorkingSetSize / 1024; }

}  // namespace testdb
