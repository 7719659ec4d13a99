// The facade's cost, measured in one run against the stand-in viewer launched by the library:
// a command through the facade and its guard against the same remote calls made directly
// through the generated proxies, and a stream of viewer reports reaching the host's callback
// against as many bare one-way messages reaching a plain managed object, with the resident
// memory before and after the streams. The viewer writes no call log, so that neither side pays
// for it.
#include <benchmark/benchmark.h>

#include <pthread.h>
#include <time.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "host/api/callbacks.h"
#include "host/facade/quarn_manager.h"
#include "lmkapp/embedded_control.h"
#include "lmkapp/shape_view.h"
#include "lmkapp/world.h"
#include "quarnif.h"
#include "yg/location.h"
#include "yom/helper.h"
#include "yom/proxy_object.h"

namespace host_bench {
namespace {

constexpr int kCallsPerRound = 200;
constexpr int kReports = 100000;

void BM_CommandsThroughTheFacadeAgainstTheProxies(benchmark::State& state) {
    LoopThread thread;
    LoadedControl control(thread, "");
    yu::SmartPtr<lmkapp::EmbeddedControl> embedded;
    yu::SmartPtr<lmkapp::World> world;
    thread.Run([&] {
        embedded = control->GetLmPluginManager()->GetEmbeddedControl();
        world = embedded->GetWorld();
    });
    std::vector<double> facadeLocation, managerLocation, directLocation;
    std::vector<double> facadeSetter, managerSetter, directSetter;
    lmplugin::LmPluginManager& manager = *control->GetLmPluginManager();
    for (auto _ : state) {
        thread.Run([&] {
            facadeLocation.push_back(PerCall<std::micro>(
                kCallsPerRound, [&] { benchmark::DoNotOptimize(control->GetViewLocation()); }));
            managerLocation.push_back(PerCall<std::micro>(
                kCallsPerRound, [&] { benchmark::DoNotOptimize(manager.GetViewLocation()); }));
            directLocation.push_back(PerCall<std::micro>(kCallsPerRound, [&] {
                const auto view = world->GetActiveView();
                yg::Location location;
                dynamic_cast<lmkapp::ShapeView&>(*view).GetLocation(location);
                benchmark::DoNotOptimize(location);
            }));
            facadeSetter.push_back(PerCall<std::micro>(
                kCallsPerRound, [&] { control->SetSpinCenter(1.0, 2.0, 3.0); }));
            managerSetter.push_back(
                PerCall<std::micro>(kCallsPerRound, [&] { manager.SetSpinCenter(1.0, 2.0, 3.0); }));
            directSetter.push_back(PerCall<std::micro>(
                kCallsPerRound, [&] { embedded->SetSpinCenter(1.0, 2.0, 3.0); }));
        });
    }
    thread.Run([&] {
        embedded = nullptr;
        world = nullptr;
    });
    // The ratios to the proxies hold the operation's own work too (the location's text); those
    // to the manager's operation only the facade and its guard.
    state.counters["location_facade_us"] = Median(facadeLocation);
    state.counters["location_operation_us"] = Median(managerLocation);
    state.counters["location_proxies_us"] = Median(directLocation);
    state.counters["location_ratio"] = Median(facadeLocation) / Median(directLocation);
    state.counters["location_guard_ratio"] = Median(facadeLocation) / Median(managerLocation);
    state.counters["setter_facade_us"] = Median(facadeSetter);
    state.counters["setter_operation_us"] = Median(managerSetter);
    state.counters["setter_proxy_us"] = Median(directSetter);
    state.counters["setter_ratio"] = Median(facadeSetter) / Median(directSetter);
    state.counters["setter_guard_ratio"] = Median(facadeSetter) / Median(managerSetter);
}
BENCHMARK(BM_CommandsThroughTheFacadeAgainstTheProxies)
    ->Iterations(51)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

std::atomic<int> g_reports{0};

void QUARNIF_CALL CountReport(void*, const char*) {
    g_reports.fetch_add(1, std::memory_order_relaxed);
}

// A plain managed object that names itself a plug-in handler on the wire and counts the
// messages that reach it, decoding none.
class BareHandler final : public yom::ManagedObject {
  public:
    std::int16_t BaseClassOffsetByName(const yu::Symbol& name) const override {
        return name == GetBaseClass(0) ? 0 : -1;
    }
    int GetBaseClassCount() const override { return 1; }
    int GetBaseClassParent(int) const override { return -1; }
    yu::Symbol GetBaseClass(int index) const override {
        return index == 0 ? yu::Symbol("lmplugin::PluginHandlerIf") : yu::Symbol::EMPTY;
    }
    void HandleMessage(const yom::MessagePtr&) override {
        g_reports.fetch_add(1, std::memory_order_relaxed);
    }
};

bool WaitForReports(int count) {
    const auto deadline = Clock::now() + kPatience;
    while (g_reports.load(std::memory_order_relaxed) < count) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

double ThreadSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct StreamFigures {
    std::vector<double> rates;       // reports per second, from the trigger to the last one
    std::vector<double> hostMicros;  // host thread CPU time per report
};

// One stream: the command whose viewer rule sends the reports, then the wait for the last.
void Stream(LoopThread& thread, LoadedControl& control, clockid_t hostClock,
            StreamFigures& figures) {
    g_reports.store(0);
    const double cpuStart = ThreadSeconds(hostClock);
    const auto start = Clock::now();
    thread.Run([&] { control->SetRenderMode(yu::Symbol("stream")); });
    if (!WaitForReports(kReports)) {
        throw std::runtime_error("the stream did not arrive");
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    figures.rates.push_back(kReports / seconds);
    figures.hostMicros.push_back((ThreadSeconds(hostClock) - cpuStart) * 1e6 / kReports);
}

// Hands the bare handler to the viewer as its plug-in handler, with the raw message the
// embedded control's proxy would send; the viewer greets it once.
void RegisterBareHandler(LoopThread& thread, LoadedControl& control,
                         const yu::SmartPtr<BareHandler>& bare) {
    g_reports.store(0);
    thread.Run([&] {
        if (!control->ManageObject(bare.get())) {
            throw std::runtime_error("the bare handler cannot be managed");
        }
        auto* proxy = dynamic_cast<yom::ProxyObject*>(
            control->GetLmPluginManager()->GetEmbeddedControl().get());
        yom::MessageWriter writer = proxy->StartNewMessage(proxy->Rebind(0));
        yom::Helper helper{yu::SmartPtr<yom::ManagedObject>(proxy)};
        helper.PushHandleValue(bare, 0, writer);
        writer.ClearNeedsReplyFlag();
        proxy->DeliverMessage(writer.FinaliseMessage());
    });
    if (!WaitForReports(1)) {
        throw std::runtime_error("the viewer did not take the bare handler");
    }
}

void BM_ReportStreamAgainstBareOneWayMessages(benchmark::State& state) {
    LoopThread thread;
    LoadedControl control(thread,
                          "include default\n"
                          "on control SetRenderMode\n"
                          "    wait 0\n"
                          "    repeat " +
                              std::to_string(kReports) +
                              " call plugin SelectInstance \"/1/2/3\"\n"
                              "end\n");
    ctrlSelectInstanceCB(&CountReport);
    clockid_t hostClock{};
    thread.Run([&] { pthread_getcpuclockid(pthread_self(), &hostClock); });

    StreamFigures library;
    Stream(thread, control, hostClock, library);  // warms up
    library = StreamFigures();
    // The resident memory rises with the reports queued at the stream's peak, then stays.
    const long residentBefore = ResidentKb();
    std::vector<long> resident;
    for (auto _ : state) {
        Stream(thread, control, hostClock, library);
        resident.push_back(ResidentKb());
    }

    const yu::SmartPtr<BareHandler> bare(new BareHandler());
    RegisterBareHandler(thread, control, bare);
    StreamFigures plain;
    for (int round = 0; round < static_cast<int>(library.rates.size()); ++round) {
        Stream(thread, control, hostClock, plain);
    }

    state.counters["reports_per_s"] = Median(library.rates);
    state.counters["bare_messages_per_s"] = Median(plain.rates);
    state.counters["rate_ratio"] = Median(library.rates) / Median(plain.rates);
    state.counters["host_us_per_report"] = Median(library.hostMicros);
    state.counters["host_us_per_bare_message"] = Median(plain.hostMicros);
    state.counters["rss_before_kb"] = static_cast<double>(residentBefore);
    state.counters["rss_after_first_kb"] = static_cast<double>(resident.front());
    state.counters["rss_highest_kb"] =
        static_cast<double>(*std::max_element(resident.begin(), resident.end()));
    state.counters["rss_after_last_kb"] = static_cast<double>(resident.back());
}
BENCHMARK(BM_ReportStreamAgainstBareOneWayMessages)
    ->Iterations(30)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace host_bench

BENCHMARK_MAIN();
