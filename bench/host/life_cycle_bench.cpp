// A control's life cycle measured in one process: 1,000 start/load-complete/stop cycles beside a
// long-lived control of the same thread (heap in use, resident memory, descriptors, threads, live
// objects of the messaging library, temporary folders and viewer processes at cycles 1, 100,
// 500 and 1,000); the time from ctrlStopped to the viewer's exit and to its folder's removal; and
// the worst wait of a call on a control of another thread while a control stops against a viewer
// that does not answer.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "viewer_children.h"
#include "yom/managed_object.h"
#include "yu/file_system.h"

namespace host_bench {
namespace {

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// A temporary folder of the benchmark's own, so that other programs' files do not count.
class OwnTemporaryFolder {
  public:
    OwnTemporaryFolder() : m_path(yu::FileSystem::MkTempDir("life_bench")) {
        yp::Environment::Set("TMPDIR", m_path);
    }
    ~OwnTemporaryFolder() { yu::FileSystem::RemoveTree(m_path); }
    const std::string& Path() const { return m_path; }
    int Folders() const { return Entries(m_path, "Orvek"); }

  private:
    std::string m_path;
};

// Waits until the condition holds, up to a few seconds; whether it did.
template <class Condition>
bool Settles(Condition condition) {
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// A control of the thread in a window of its own, up to its load-complete callback.
struct Control {
    lmlib::QuarnManager* handle = nullptr;
    HWND window = nullptr;
};

Control StartAndLoad(LoopThread& thread, void* cookie) {
    Control control;
    control.handle = thread.Run([cookie] { return ctrlStarted(cookie, nullptr, false); });
    control.window = host_test::CreateHostWindow(thread);
    thread.Run([&control] { ctrlWindowCreated(control.handle, control.window, "main"); });
    if (!HostCallbacks::WaitFor("LoadComplete " + host_test::CookieText(cookie), kPatience)) {
        throw std::runtime_error("no load-complete callback");
    }
    return control;
}

void Stop(LoopThread& thread, const Control& control) {
    thread.Run([&control] {
        ctrlStopped(control.handle);
        DestroyWindow(control.window);
    });
}

void* CycleCookie(int cycle) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x20000 + cycle));
}

// A long-lived control of the thread, loaded by a viewer that writes no call log, in a
// temporary folder of the benchmark's own; stopped when this goes.
struct BesideALongLivedControl {
    BesideALongLivedControl() {
        yp::Environment::Unset("QUARN_VIEWER_LOG");
        HostCallbacks::Install();
        longLived = StartAndLoad(thread, reinterpret_cast<void*>(0x1f00));
    }
    ~BesideALongLivedControl() { Stop(thread, longLived); }
    // Once the last stopped control's viewer has ended and its folder gone.
    bool Settled() const {
        return Settles(
            [&] { return host_test::CountViewerChildren().running == 1 && temp.Folders() == 1; });
    }

    const OwnTemporaryFolder temp;
    support::LaunchEnvironment environment;
    LoopThread thread;
    Control longLived;
};

void BM_ThousandCyclesBesideALongLivedControl(benchmark::State& state) {
    BesideALongLivedControl beside;
    LoopThread& thread = beside.thread;
    const auto record = [&](int cycle) {
        const bool settled = beside.Settled();
        const std::string at = "_at_" + std::to_string(cycle);
        state.counters["heap_kb" + at] = static_cast<double>(mallinfo2().uordblks) / 1024;
        state.counters["rss_kb" + at] = static_cast<double>(ResidentKb());
        state.counters["descriptors" + at] = Entries("/proc/self/fd");
        state.counters["threads" + at] = Entries("/proc/self/task");
        state.counters["objects" + at] =
            static_cast<double>(thread.Run([] { return yom::ManagedObject::LiveObjects(); }));
        state.counters["temp_folders" + at] = beside.temp.Folders();
        state.counters["viewers" + at] = host_test::CountViewerChildren().running;
        state.counters["zombies" + at] = host_test::CountViewerChildren().zombies;
        state.counters["settled" + at] = settled ? 1 : 0;
    };
    for (auto _ : state) {
        for (int cycle = 1; cycle <= 1000; ++cycle) {
            Stop(thread, StartAndLoad(thread, CycleCookie(cycle)));
            HostCallbacks::Clear();
            if (cycle == 1 || cycle == 100 || cycle == 500 || cycle == 1000) {
                record(cycle);
            }
        }
    }
}
BENCHMARK(BM_ThousandCyclesBesideALongLivedControl)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// From the call of ctrlStopped: its return, the viewer's exit (it is reaped) and its folder's
// removal, for a viewer that ends when asked and beside a long-lived control.
void BM_FromTheStopToTheViewersExitAndItsFolder(benchmark::State& state) {
    BesideALongLivedControl beside;
    LoopThread& thread = beside.thread;
    std::vector<double> stopCall, viewerExit, folderRemoval;
    int cycle = 0;
    for (auto _ : state) {
        const Control control = StartAndLoad(thread, CycleCookie(++cycle));
        const auto stopping = Clock::now();
        thread.Run([&control] { ctrlStopped(control.handle); });
        stopCall.push_back(Milliseconds(Clock::now() - stopping));
        bool ended = false;
        bool removed = false;
        Settles([&] {
            if (!ended && host_test::CountViewerChildren().running == 1) {
                ended = true;
                viewerExit.push_back(Milliseconds(Clock::now() - stopping));
            }
            if (!removed && beside.temp.Folders() == 1) {
                removed = true;
                folderRemoval.push_back(Milliseconds(Clock::now() - stopping));
            }
            return ended && removed;
        });
        thread.Run([&control] { DestroyWindow(control.window); });
        HostCallbacks::Clear();
    }
    state.counters["stop_call_ms"] = Median(stopCall);
    state.counters["to_viewer_exit_ms"] = viewerExit.empty() ? -1 : Median(viewerExit);
    state.counters["to_folder_removal_ms"] = folderRemoval.empty() ? -1 : Median(folderRemoval);
}
BENCHMARK(BM_FromTheStopToTheViewersExitAndItsFolder)
    ->Iterations(21)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A control of another thread while one control stops against a viewer that hangs on its
// shutdown: the worst of its calls before and during that stop, and how long the stop took.
void BM_CallsBesideAStopAgainstAHungViewer(benchmark::State& state) {
    HostCallbacks::Install();
    LoopThread answering;
    LoopThread hanging;
    std::vector<double> before, during, stops;
    int cycle = 0;
    for (auto _ : state) {
        const support::LaunchEnvironment hungViewer(
            "include default\non control Shutdown\n    hang\nend\n");
        yp::Environment::Unset("QUARN_VIEWER_LOG");
        const Control hung = StartAndLoad(hanging, CycleCookie(++cycle));
        support::LaunchEnvironment answeringViewer;
        yp::Environment::Unset("QUARN_VIEWER_LOG");
        const Control other = StartAndLoad(answering, CycleCookie(++cycle));
        const auto worstOf = [&](const std::atomic<bool>* until) {
            Clock::duration worst{};
            for (int i = 0; i < 200 || (until != nullptr && !until->load()); ++i) {
                const auto start = Clock::now();
                char* location =
                    answering.Run([&other] { return ctrlGetViewLocation(other.handle); });
                worst = std::max(worst, Clock::now() - start);
                ctrlFreeString(location);
            }
            return Milliseconds(worst);
        };
        before.push_back(worstOf(nullptr));
        std::atomic<bool> stopped{false};
        const auto stopping = Clock::now();
        std::thread stopper([&] {
            Stop(hanging, hung);
            stopped = true;
        });
        during.push_back(worstOf(&stopped));
        stopper.join();
        stops.push_back(Milliseconds(Clock::now() - stopping));
        Stop(answering, other);
        HostCallbacks::Clear();
    }
    state.counters["worst_call_before_ms"] = Median(before);
    state.counters["worst_call_during_ms"] = Median(during);
    state.counters["hung_stop_ms"] = Median(stops);
}
BENCHMARK(BM_CallsBesideAStopAgainstAHungViewer)
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace host_bench

BENCHMARK_MAIN();
