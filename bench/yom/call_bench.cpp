// The messaging benchmarks (call_rounds.h) as Google benchmarks, each figure a counter.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>

#include "call_rounds.h"

namespace {

// Calls the round once per iteration and copies each name and figure it returns into the counters.
// Figures are assigned, not summed, so a repeated name keeps its last value.
template <typename Round>
void Report(benchmark::State& state, Round round) {
    for (auto _ : state) {
        try {
            for (const auto& figure : round()) {
                state.counters[figure.first] = figure.second;
            }
        } catch (const std::exception& error) {
            // SkipWithError marks the benchmark as failed but does not leave the function, hence
            // the return. Catching here lets the remaining benchmarks run and main reach TearDown.
            state.SkipWithError(error.what());
            return;
        }
    }
}

void BM_TwoWayCalls(benchmark::State& state) {
    // The lambda binds the count, because Report calls its round without arguments.
    Report(state, [] { return yombench::TwoWayCalls(50000); });
}
// One iteration is enough: a second would overwrite the counters of the first.
BENCHMARK(BM_TwoWayCalls)->Iterations(1)->UseRealTime();

void BM_NestedCallbacks(benchmark::State& state) {
    Report(state, yombench::NestedCallbacks);
}
BENCHMARK(BM_NestedCallbacks)->Iterations(1)->UseRealTime();

void BM_OneWayThroughputVersusRawBatches(benchmark::State& state) {
    Report(state, yombench::OneWayThroughput);
}
BENCHMARK(BM_OneWayThroughputVersusRawBatches)->Iterations(1)->UseRealTime();

void BM_SpinCpu(benchmark::State& state) {
    Report(state, yombench::SpinCpu);
}
BENCHMARK(BM_SpinCpu)->Iterations(1)->UseRealTime();

void BM_IdleCpu(benchmark::State& state) {
    Report(state, yombench::IdleCpu);
}
BENCHMARK(BM_IdleCpu)->Iterations(1)->UseRealTime();

void BM_AllocationsPerCall(benchmark::State& state) {
    Report(state, yombench::Allocations);
}
BENCHMARK(BM_AllocationsPerCall)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Comes before any benchmark runs; a failure ends the program with exit code 1.
    if (!yombench::SetUp(argv[0])) {
        std::fprintf(stderr, "cannot set up the peer process\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    yombench::TearDown();
    return 0;
}
