// The messaging benchmarks (call_rounds.h) without a benchmark library, for the Windows build
// (run under wine): each round's figures as "round figure value" lines.
#include <cstdio>
#include <exception>

#include "call_rounds.h"

namespace {

template <typename Round>
bool Print(const char* name, Round round) {
    try {
        for (const auto& figure : round()) {
            std::printf("%-20s %-28s %12.3f\n", name, figure.first.c_str(), figure.second);
        }
        std::fflush(stdout);
        return true;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", name, error.what());
        return false;
    }
}

}  // namespace

int main(int, char** argv) {
    if (!yombench::SetUp(argv[0])) {
        std::fprintf(stderr, "cannot set up the peer process\n");
        return 1;
    }
    bool done = Print("two_way", [] { return yombench::TwoWayCalls(20000); }) &&
                Print("nested", yombench::NestedCallbacks) &&
                Print("one_way", yombench::OneWayThroughput) && Print("spin", yombench::SpinCpu) &&
                Print("idle", yombench::IdleCpu) && Print("allocations", yombench::Allocations);
    yombench::TearDown();
    return done ? 0 : 1;
}
