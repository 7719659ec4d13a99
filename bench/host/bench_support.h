#pragma once

// What the host benchmarks share: their clock and patience, the recording host and its thread,
// and the figures of this process they report.

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "host_callbacks.h"
#include "support/loop_thread.h"

namespace host_bench {

using Clock = std::chrono::steady_clock;
using host_test::HostCallbacks;
using support::LoopThread;

// Long enough for a viewer to start.
constexpr std::chrono::milliseconds kPatience{30000};

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The resident memory in kB, from /proc; -1 when it cannot be read.
inline long ResidentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

}  // namespace host_bench
