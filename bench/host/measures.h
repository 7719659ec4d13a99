#pragma once

// What the host benchmarks read off a run: the median of its rounds and this process's
// resident memory.

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The resident set of this process in kB, -1 when the system does not tell.
inline long ResidentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

}  // namespace bench
