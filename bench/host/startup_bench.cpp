// The library's start-up against the viewer's own start, measured in one run: the time from the
// host's window hand-over to its load-complete callback, and the time the stand-in viewer takes
// from its launch to publishing its kernel when started directly. Then 200 start/stop cycles in
// one process: resident memory, open descriptors, viewer processes and temporary folders left.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "host/facade/quarn_manager.h"
#include "host_callbacks.h"
#include "host_window.h"
#include "quarnif.h"
#include "support/host_exchange.h"
#include "support/launch_environment.h"
#include "support/viewer_process.h"
#include "yp/environment.h"
#include "yu/file_system.h"

namespace host_bench {
namespace {

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The viewer started directly: from its launch to its kernel being published.
double ViewerStart() {
    support::HostExchange host;
    const auto start = Clock::now();
    support::ViewerProcess viewer;
    if (!host.WaitForObject("lmkapp::Kernel", "0000BEEF_1", 30000)) {
        throw std::runtime_error("the viewer did not publish its kernel");
    }
    return Milliseconds(Clock::now() - start);
}

// One control through the library: from the window hand-over to the load-complete callback,
// then stopped.
double ControlToLoadComplete(LoopThread& thread, int round) {
    void* const cookie = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x10000 + round));
    lmlib::QuarnManager* control =
        thread.Run([cookie] { return ctrlStarted(cookie, nullptr, false); });
    const HWND window = host_test::CreateHostWindow(thread);
    const auto start = Clock::now();
    thread.Run([control, window] { control->OnWindowHandle(window, yu::Symbol("main")); });
    if (!HostCallbacks::WaitFor("LoadComplete " + host_test::CookieText(cookie), kPatience)) {
        throw std::runtime_error("no load-complete callback");
    }
    const double elapsed = Milliseconds(Clock::now() - start);
    thread.Run([control] { return ctrlStopped(control); });
    thread.Run([window] { return DestroyWindow(window); });
    return elapsed;
}

void BM_StartupAgainstTheViewersOwnStart(benchmark::State& state) {
    support::LaunchEnvironment environment;
    HostCallbacks::Install();
    LoopThread thread;
    std::vector<double> viewer;
    std::vector<double> library;
    int round = 0;
    for (auto _ : state) {
        viewer.push_back(ViewerStart());
        library.push_back(ControlToLoadComplete(thread, ++round));
    }
    const double viewerMedian = Median(viewer);
    const double libraryMedian = Median(library);
    state.counters["viewer_start_ms"] = viewerMedian;
    state.counters["window_to_load_complete_ms"] = libraryMedian;
    state.counters["library_part_ms"] = libraryMedian - viewerMedian;
    state.counters["ratio"] = libraryMedian / viewerMedian;
}
BENCHMARK(BM_StartupAgainstTheViewersOwnStart)
    ->Iterations(21)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Viewer processes of this process: children whose command line names the stand-in.
int ViewerChildren() {
    int count = 0;
    if (DIR* processes = opendir("/proc")) {
        while (const dirent* entry = readdir(processes)) {
            std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
            std::string pid, name, state, parent;
            if (stat >> pid >> name >> state >> parent && name == "(quarn)" &&
                std::stol(parent) == getpid()) {
                ++count;
            }
        }
        closedir(processes);
    }
    return count;
}

// Waits up to 5 s for the stopped controls' viewers to end and their folders to go.
void AwaitViewersGone(const std::string& temp) {
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while ((ViewerChildren() > 0 || Entries(temp, "Orvek") > 0) && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void BM_TwoHundredStartStopCycles(benchmark::State& state) {
    // A temporary folder of its own, so that other programs' files do not count.
    const std::string temp = yu::FileSystem::MkTempDir("host_bench");
    yp::Environment::Set("TMPDIR", temp);
    support::LaunchEnvironment environment;
    HostCallbacks::Install();
    LoopThread thread;
    ControlToLoadComplete(thread, 0);
    AwaitViewersGone(temp);
    const long residentBefore = ResidentKb();
    const int descriptorsBefore = Entries("/proc/self/fd");
    for (auto _ : state) {
        for (int round = 1; round <= 200; ++round) {
            ControlToLoadComplete(thread, round);
            HostCallbacks::Clear();
        }
    }
    AwaitViewersGone(temp);  // the last viewer may still be on its way out
    state.counters["rss_before_kb"] = static_cast<double>(residentBefore);
    state.counters["rss_after_kb"] = static_cast<double>(ResidentKb());
    state.counters["descriptors_before"] = descriptorsBefore;
    state.counters["descriptors_after"] = Entries("/proc/self/fd");
    state.counters["viewers_left"] = ViewerChildren();
    state.counters["temp_folders_left"] = Entries(temp, "Orvek");
    yu::FileSystem::RemoveTree(temp);
}
BENCHMARK(BM_TwoHundredStartStopCycles)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace host_bench

BENCHMARK_MAIN();
