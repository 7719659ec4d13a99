// A command through its flat C function against the same facade method called directly, on one
// control that the stand-in viewer has loaded, measured in one run with the two interleaved: a
// two-way remote call (GetNumberOfSheets, one round trip to the viewer) and a query that stays
// in the process (GetNumberOfItems, which the plug-in manager answers itself). The difference is
// the wrapper's cost: the handle looked up among the live controls, the control held for the
// call, the values converted.
#include <benchmark/benchmark.h>

#include <ratio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "host/facade/quarn_manager.h"
#include "quarnif.h"

namespace host_bench {
namespace {

constexpr int kRounds = 31;

struct Timing {
    double facadeNs;
    double flatNs;
};

// The medians of rounds that alternate the facade method and the flat function.
template <class Facade, class Flat>
Timing Interleaved(int calls, Facade facade, Flat flat) {
    std::vector<double> facadeTimes;
    std::vector<double> flatTimes;
    for (int round = 0; round < kRounds; ++round) {
        facadeTimes.push_back(PerCall<std::nano>(calls, facade));
        flatTimes.push_back(PerCall<std::nano>(calls, flat));
    }
    return {Median(facadeTimes), Median(flatTimes)};
}

void Report(benchmark::State& state, const char* name, const Timing& timing) {
    state.counters[std::string(name) + "_facade_ns"] = timing.facadeNs;
    state.counters[std::string(name) + "_flat_ns"] = timing.flatNs;
    state.counters[std::string(name) + "_wrapper_ns"] = timing.flatNs - timing.facadeNs;
    state.counters[std::string(name) + "_ratio"] = timing.flatNs / timing.facadeNs;
}

void BM_FlatFunctionAgainstFacadeMethod(benchmark::State& state) {
    LoopThread thread;
    const LoadedControl loaded(thread, "");
    const ctrlHandle control = loaded.Handle();
    for (auto _ : state) {
        const Timing remote = thread.Run([control] {
            return Interleaved(
                200, [control] { benchmark::DoNotOptimize(control->GetNumberOfSheets()); },
                [control] { benchmark::DoNotOptimize(ctrlGetNumberOfSheets(control)); });
        });
        const Timing local = thread.Run([control] {
            return Interleaved(
                20000, [control] { benchmark::DoNotOptimize(control->GetNumberOfItems()); },
                [control] { benchmark::DoNotOptimize(ctrlGetNumberOfItems(control)); });
        });
        Report(state, "remote", remote);
        Report(state, "local", local);
        state.counters["wrapper_of_remote_call"] =
            (local.flatNs - local.facadeNs) / remote.facadeNs;
    }
}
BENCHMARK(BM_FlatFunctionAgainstFacadeMethod)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace host_bench

BENCHMARK_MAIN();
