/*
 * Current resident size comes from the VmRSS line of /proc/self/status, the peak from getrusage;
 * each gives 0 when the system does not say.
 */
#include "support/process_memory.h"

#include <sys/resource.h>

#include <fstream>
#include <string>

namespace testdb {

size_t residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6));
    return 0;
}

size_t peakResidentKiB() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    return static_cast<size_t>(usage.ru_maxrss);  // KiB on Linux
}

}  // namespace testdb
