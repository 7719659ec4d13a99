/*
 * Asks the system for processor time and resident memory, with one implementation for Windows and
 * one based on POSIX clocks and /proc. Times are running totals, so callers subtract two readings.
 * A lookup that fails gives 0 instead of an error.
 */
#include "cpu_clock.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <time.h>

#include <cstdlib>
#include <fstream>
#include <string>
#endif

namespace yombench {

#ifdef _WIN32

namespace {

// Joins the two 32-bit halves of each time: a high half of 1 and a low half of 0 are 4294967296
// ticks, about 429.5 s.
double Microseconds(const FILETIME& kernel, const FILETIME& user) {
    auto ticks = [](const FILETIME& time) {
        return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 10.0;  // 100 ns ticks
}

double ProcessTimes(HANDLE process) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) {
        return 0;
    }
    return Microseconds(kernel, user);
}

}  // namespace

double ThreadCpuMicroseconds() {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) {
        return 0;
    }
    return Microseconds(kernel, user);
}

double ProcessCpuMicroseconds() {
    return ProcessTimes(GetCurrentProcess());
}

double ProcessCpuMicroseconds(std::uint32_t processId) {
    // The limited right is enough for GetProcessTimes and is granted more readily than full query
    // access.
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr) {
        return 0;
    }
    double microseconds = ProcessTimes(process);
    CloseHandle(process);
    return microseconds;
}

// Always 0 here, so a growth computed from two readings is 0 as well.
long ResidentKb() {
    return 0;
}

#else

namespace {

double ClockMicroseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// The first field of a thread's schedstat: nanoseconds on a processor.
double ThreadNanoseconds(const std::string& path) {
    std::ifstream schedstat(path);
    // Stays 0 when the file cannot be opened, for instance because the thread ended after it was
    // listed.
    double nanoseconds = 0;
    schedstat >> nanoseconds;
    return nanoseconds;
}

}  // namespace

double ThreadCpuMicroseconds() {
    return ClockMicroseconds(CLOCK_THREAD_CPUTIME_ID);
}

double ProcessCpuMicroseconds() {
    return ClockMicroseconds(CLOCK_PROCESS_CPUTIME_ID);
}

double ProcessCpuMicroseconds(std::uint32_t processId) {
    // Adds up the threads listed now; the time of a thread that has ended is no longer in the sum.
    std::string tasks = "/proc/" + std::to_string(processId) + "/task";
    DIR* directory = opendir(tasks.c_str());
    if (directory == nullptr) {
        return 0;
    }
    double nanoseconds = 0;
    while (dirent* entry = readdir(directory)) {
        // Leaves out "." and "..", which are not threads.
        if (entry->d_name[0] != '.') {
            nanoseconds += ThreadNanoseconds(tasks + "/" + entry->d_name + "/schedstat");
        }
    }
    closedir(directory);
    return nanoseconds / 1e3;
}

long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // Searching back from position 0 matches only at the start of the line. The 6 skips
        // "VmRSS:", and atol passes over blanks and stops at the unit, so "VmRSS:  5120 kB" gives
        // 5120.
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return 0;
}

#endif

}  // namespace yombench
