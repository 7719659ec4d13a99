// Listings against the messaging library's own nested call, measured in one run: the time per
// entry of a property-group walk of 10,000 groups through the visitor servant, and of an
// orientation list of 10,000 entries through the orientation observer, each divided by the time
// of one bare nested call (the viewer calling a minimal host servant while the host waits in a
// two-way call), and the resident memory before and after the rounds. The stand-in viewer logs
// every call it makes or receives in both.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "host/api/callbacks.h"
#include "host/facade/quarn_manager.h"
#include "host_callbacks.h"
#include "host_window.h"
#include "lmkapp/property_group_info_visitor.h"
#include "lmkapp/structure.h"
#include "quarnif.h"
#include "session/servants/callback_servants.h"
#include "support/host_exchange.h"
#include "support/launch_environment.h"
#include "support/stand_in_objects.h"
#include "support/viewer_process.h"

namespace {

using host_bench::Median;
using host_bench::ResidentKb;
using Clock = std::chrono::steady_clock;
using host_test::HostCallbacks;
using support::LoopThread;

constexpr int kEntries = 10000;
constexpr int kRounds = 5;
constexpr std::chrono::milliseconds kPatience{60000};
void* const kCookie = reinterpret_cast<void*>(0xBE17);

double Microseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::micro>(duration).count();
}

// A visitor that only answers: what the messaging library costs for one nested call.
class BareVisitor final
    : public session::DispatchedServant<lmkapp::PropertyGroupInfoVisitor,
                                        lmkapp::PropertyGroupInfoVisitorLocalImpl> {
  public:
    bool Visit(const yu::SmartPtr<lmkapp::PropertyGroupInfo>&) override { return true; }
};

std::string RepeatedVisits() {
    return "on structure Visit\n    repeat " + std::to_string(kEntries) +
           " call $0 Visit @group\nend\n";
}

// One bare nested call, in microseconds: a walk of kEntries visits of a viewer started
// directly, without the library.
double BareNestedCall() {
    support::HostExchange host;
    support::ViewerStart start;
    start.scenario =
        support::ObjectBlock({{"structure", "lmkapp::Structure"},
                              {"group", "lmkapp::PropertyGroupInfo", support::Publish::Never}}) +
        RepeatedVisits();
    support::ViewerProcess viewer(start);
    const auto structure = support::Published<lmkapp::Structure>(host, viewer, "structure", 30000);
    if (!structure) {
        throw std::runtime_error("the viewer did not publish its structure");
    }
    const yu::SmartPtr<BareVisitor> visitor(new BareVisitor());
    host.Root().ManageObject(visitor.get());
    const auto begin = Clock::now();
    structure->Visit(visitor);
    return Microseconds(Clock::now() - begin) / kEntries;
}

// Counts of the reports that the measurements wait for.
std::atomic<int> g_groups{0};
std::atomic<int> g_additions{0};
std::atomic<int> g_orientationEnds{0};

void QUARNIF_CALL CountGroup(void*, const char*, ctrlBool) {
    ++g_groups;
}
void QUARNIF_CALL CountAddition(void*, const char*, const char*) {
    ++g_additions;
}
void QUARNIF_CALL CountOrientationEnd(void*) {
    ++g_orientationEnds;
}

bool WaitUntil(const std::atomic<int>& counter, int value) {
    const auto deadline = Clock::now() + kPatience;
    while (counter.load() < value) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// A control of the thread whose viewer plays the scenario after the default one, loaded.
lmlib::QuarnManager* LoadedControl(LoopThread& thread) {
    HostCallbacks::Clear();
    lmlib::QuarnManager* control = thread.Run([] { return ctrlStarted(kCookie, nullptr, false); });
    const HWND window = host_test::CreateHostWindow(thread);
    thread.Run([control, window] { control->OnWindowHandle(window, yu::Symbol("main")); });
    if (!HostCallbacks::WaitFor("LoadComplete " + host_test::CookieText(kCookie), kPatience)) {
        throw std::runtime_error("no load-complete callback");
    }
    return control;
}

// Rounds of a listing through a control whose viewer plays the scenario, against rounds of the
// bare nested call: the medians of the time per entry, their ratio and the resident memory
// before and after the listings. The listing returns when all of its round's entries have
// reached the host.
void MeasureListing(benchmark::State& state, const std::string& scenario,
                    const std::function<void(LoopThread&, lmlib::QuarnManager*, int)>& listing) {
    std::vector<double> bare;
    for (int round = 0; round < kRounds; ++round) {
        bare.push_back(BareNestedCall());
    }
    support::LaunchEnvironment environment(scenario);
    LoopThread thread;
    lmlib::QuarnManager* control = LoadedControl(thread);
    const long residentBefore = ResidentKb();
    std::vector<double> library;
    for (int round = 1; round <= kRounds; ++round) {
        const auto begin = Clock::now();
        listing(thread, control, round);
        library.push_back(Microseconds(Clock::now() - begin) / kEntries);
    }
    const double perEntry = Median(library);
    const double nested = Median(bare);
    state.counters["entry_us"] = perEntry;
    state.counters["bare_nested_call_us"] = nested;
    state.counters["ratio"] = perEntry / nested;
    state.counters["rss_before_kb"] = static_cast<double>(residentBefore);
    state.counters["rss_after_kb"] = static_cast<double>(ResidentKb());
    thread.Run([control] { return ctrlStopped(control); });
    environment.Log().WaitForLine([](const support::LogLine& line) { return line.kind == "exit"; },
                                  kPatience);
}

void BM_PropertyGroupWalk(benchmark::State& state) {
    HostCallbacks::Install();
    ctrlPropertyGroupCB(&CountGroup);
    const std::string scenario = R"(include default
object structure lmkapp::Structure
object group lmkapp::PropertyGroupInfo
answer world GetStructure -> @structure
answer group GetName -> "Mass properties"
answer group IsLoaded -> true
)" + RepeatedVisits();
    for (auto _ : state) {
        MeasureListing(state, scenario,
                       [](LoopThread& thread, lmlib::QuarnManager* control, int round) {
                           thread.Run([control] { control->ListPropertyGroups(); });
                           if (g_groups.load() != round * kEntries) {
                               throw std::runtime_error("a walk did not report every group");
                           }
                       });
    }
}
BENCHMARK(BM_PropertyGroupWalk)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The orientation list that the viewer sends each time an observer registers.
std::string OrientationList() {
    std::string scenario = R"(include default
object orientations lmkapp::Orientations
answer world GetOrientations -> @orientations
on orientations RegisterObserver
    observe list $0 $1
    wait 0
    notify list Char 1
)";
    for (int entry = 0; entry < kEntries; ++entry) {
        scenario += "    notify list Char 3 String \"View " + std::to_string(entry) + "\" Int32 " +
                    std::to_string(entry % 3) + "\n";
    }
    return scenario + "    notify list Char 2\nend\n";
}

// Each round registers an observer, waits for the whole list and unregisters it again.
void BM_OrientationList(benchmark::State& state) {
    HostCallbacks::Install();
    ctrlAddOrientationCB(&CountAddition);
    ctrlEndOrientationCB(&CountOrientationEnd);
    for (auto _ : state) {
        MeasureListing(state, OrientationList(),
                       [](LoopThread& thread, lmlib::QuarnManager* control, int round) {
                           thread.Run([control] { return control->ObserveOrientations(true); });
                           if (!WaitUntil(g_orientationEnds, round) ||
                               g_additions.load() != round * kEntries) {
                               throw std::runtime_error("a list did not reach the host whole");
                           }
                           thread.Run([control] { return control->ObserveOrientations(false); });
                       });
    }
}
BENCHMARK(BM_OrientationList)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
