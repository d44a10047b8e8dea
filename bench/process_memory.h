#pragma once
// The process's own memory as the kernel counts it, for benchmarks that report what a large
// file costs to hold.
#include <cstdlib>
#include <fstream>
#include <string>

namespace korval::bench {

// A field of /proc/self/status in kB ("VmRSS:", "VmHWM:"), 0 when it is not there.
inline long ProcStatusKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::string(key).size());
    return 0;
}

// Starts the peak resident size (VmHWM) again from the present one.
inline void ResetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

} // namespace korval::bench
