#pragma once

#include <cstdint>

// CPU time, in microseconds, for the benchmarks' costs of spinning and of idling.
namespace yombench {

// The calling thread's.
double ThreadCpuMicroseconds();
// This process's, all threads together.
double ProcessCpuMicroseconds();
// Another process's, all threads together; 0 when the system does not tell.
double ProcessCpuMicroseconds(std::uint32_t processId);
// This process's resident memory in KiB; 0 when the system does not tell.
long ResidentKb();

}  // namespace yombench
