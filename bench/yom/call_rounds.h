#pragma once

#include <string>
#include <utility>
#include <vector>

// The messaging benchmarks' measurements, each against raw probes between the same two
// processes measured in the same round: two-way calls and nested callbacks against a 64-byte
// ping-pong on a socket and through shared memory, one-way throughput against batched 64-byte
// socket frames, the CPU time of spinning and of idling, and heap allocations per call.
namespace yombench {

// Figures by name, in the order they were taken.
using Figures = std::vector<std::pair<std::string, double>>;

// Starts the peer process (next to the executable self) and connects its probes.
bool SetUp(const char* self);
void TearDown();

Figures TwoWayCalls(int calls);
Figures NestedCallbacks();
Figures OneWayThroughput();
Figures SpinCpu();
Figures IdleCpu();
Figures Allocations();

}  // namespace yombench
