// Messaging costs measured against raw probes on a Unix-domain socket between the same two
// processes: two-way calls against 64-byte ping-pong, nested callbacks, one-way throughput
// against batched 64-byte frames, and heap allocations per call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "echo_protocol.h"
#include "poller.h"
#include "raw_client.h"
#include "socket.h"
#include "wire.h"
#include "yom/directory.h"
#include "yom/exchange.h"
#include "yom/helper.h"
#include "yom/managed_object.h"
#include "yom/message_queue.h"
#include "yom/message_reader.h"
#include "yom/proxy_factory_map.h"
#include "yom/proxy_object.h"
#include "yp/process.h"

namespace {

std::atomic<long long> g_allocations{0};

}  // namespace

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {

using Clock = std::chrono::steady_clock;
using yom::detail::Poller;
using yom::detail::Socket;

class Callback : public yom::ManagedObject {
  public:
    yu::Symbol GetBaseClass(int index) const override {
        return index == 0 ? yu::Symbol(yomtest::kCallbackInterface) : yu::Symbol::EMPTY;
    }
    void HandleMessage(const yom::MessagePtr& message) override {
        yom::MessageWriter reply;
        reply.StartMessageReply(message);
        reply.PushBooleanValue(true);
    }
};

// The two processes and their links, set up once.
struct Setup {
    yu::SmartPtr<yom::MessageQueue> queue;
    yu::SmartPtr<yom::ManagedObject> root;
    yu::SmartPtr<Callback> callback;
    yu::SmartPtr<yom::ManagedObject> echo;
    yom::ProxyObject* proxy = nullptr;
    yom::detail::Endpoint probeEndpoint;
    Socket probe;
    yp::Process peer;
};
Setup* g_setup = nullptr;

void SendAll(Socket& socket, const std::uint8_t* data, std::size_t size) {
    Poller poller;
    while (size > 0) {
        long sent = socket.Send(data, size);
        if (sent < 0) {
            std::abort();
        }
        if (sent == 0) {
            poller.Clear();
            poller.Add(socket, true);
            poller.Wait(-1);
            continue;
        }
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
}

void ReceiveAll(Socket& socket, std::uint8_t* data, std::size_t size) {
    Poller poller;
    while (size > 0) {
        long received = socket.Receive(data, size);
        if (received < 0) {
            std::abort();
        }
        if (received == 0) {
            poller.Clear();
            poller.Add(socket, false);
            poller.Wait(-1);
            continue;
        }
        data += received;
        size -= static_cast<std::size_t>(received);
    }
}

double RawPing() {
    std::uint8_t frame[yomtest::kProbeSize] = {'P'};
    auto start = Clock::now();
    SendAll(g_setup->probe, frame, sizeof(frame));
    ReceiveAll(g_setup->probe, frame, sizeof(frame));
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

bool IsPositive(std::int32_t value) {
    yom::MessageWriter writer =
        g_setup->echo->StartNewMessage(g_setup->proxy->Rebind(yomtest::kIsPositive));
    writer.PushInt32Value(value);
    writer.MarkNeedsReplyFlag();
    yom::MessagePtr message = writer.FinaliseMessage();
    g_setup->echo->DeliverMessage(message);
    yom::MessageReader reader(message);
    bool result = false;
    reader.GetBooleanValue(result);
    return result;
}

double TimedCall() {
    auto start = Clock::now();
    benchmark::DoNotOptimize(IsPositive(7));
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void Record(std::int32_t value) {
    yom::MessageWriter writer =
        g_setup->echo->StartNewMessage(g_setup->proxy->Rebind(yomtest::kRecord));
    writer.PushInt32Value(value);
    writer.ClearNeedsReplyFlag();
    g_setup->echo->DeliverMessage(writer.FinaliseMessage());
}

std::int32_t Recorded() {
    yom::MessageWriter writer =
        g_setup->echo->StartNewMessage(g_setup->proxy->Rebind(yomtest::kGetRecorded));
    writer.MarkNeedsReplyFlag();
    yom::MessagePtr message = writer.FinaliseMessage();
    g_setup->echo->DeliverMessage(message);
    yom::MessageReader reader(message);
    std::int32_t count = 0;
    reader.GetInt32Value(count);
    return count;
}

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return 0;
}

void BM_TwoWayCallVersusRawPingPong(benchmark::State& state) {
    std::vector<double> raw;
    std::vector<double> calls;
    for (int i = 0; i < 2000; ++i) {  // warm both paths
        RawPing();
        TimedCall();
    }
    for (auto _ : state) {
        raw.push_back(RawPing());
        calls.push_back(TimedCall());
    }
    double rawMedian = Percentile(raw, 0.5);
    double rawP99 = Percentile(raw, 0.99);
    state.counters["raw_median_us"] = rawMedian;
    state.counters["call_median_us"] = Percentile(calls, 0.5);
    state.counters["ratio_median"] = Percentile(calls, 0.5) / rawMedian;
    state.counters["ratio_p99"] = Percentile(calls, 0.99) / rawP99;
}
BENCHMARK(BM_TwoWayCallVersusRawPingPong)->Iterations(50000)->UseRealTime();

double NestedCall(std::int32_t callbacks) {
    yom::Helper helper(g_setup->root);
    auto start = Clock::now();
    yom::MessageWriter writer =
        g_setup->echo->StartNewMessage(g_setup->proxy->Rebind(yomtest::kCallBack));
    helper.PushHandleValue(g_setup->callback, 0, writer);
    writer.PushInt32Value(callbacks);
    writer.MarkNeedsReplyFlag();
    g_setup->echo->DeliverMessage(writer.FinaliseMessage());
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Rounds of raw pings and of callbacks inside one call alternate, so that both see the same
// machine; then one call with 100,000 callbacks shows the memory staying flat.
void BM_NestedCallbacks(benchmark::State& state) {
    constexpr std::int32_t kCallbacks = 100000;
    constexpr int kRound = 1000;
    double rawTotal = 0;
    double nestedTotal = 0;
    long long allocations = 0;
    long growthKb = 0;
    for (auto _ : state) {
        for (int round = 0; round < 50; ++round) {
            for (int i = 0; i < kRound; ++i) {
                rawTotal += RawPing();
            }
            nestedTotal += NestedCall(kRound);
        }
        long before = ResidentKb();
        long long allocationsBefore = g_allocations.load();
        NestedCall(kCallbacks);
        allocations = g_allocations.load() - allocationsBefore;
        growthKb = ResidentKb() - before;
    }
    state.counters["raw_mean_us"] = rawTotal / (50.0 * kRound * state.iterations());
    state.counters["per_callback_us"] = nestedTotal / (50.0 * kRound * state.iterations());
    state.counters["ratio"] = nestedTotal / rawTotal;
    state.counters["allocations_per_callback"] = static_cast<double>(allocations) / kCallbacks;
    state.counters["rss_growth_kb"] = static_cast<double>(growthKb);
}
BENCHMARK(BM_NestedCallbacks)->Iterations(3)->UseRealTime();

// One round of one-way calls, ended by a two-way call that returns once all were handled.
double OneWayCallsPerSecond(int calls) {
    std::int32_t before = Recorded();
    auto start = Clock::now();
    for (int i = 0; i < calls; ++i) {
        Record(before + i);
    }
    std::int32_t after = Recorded();
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (after - before != calls) {
        throw std::runtime_error("one-way calls were lost");
    }
    return calls / seconds;
}

// One round of raw 64-byte frames written in batches, ended by a frame that the peer answers
// with its count.
double RawFramesPerSecond(int frames) {
    constexpr int kBatch = 64;
    std::vector<std::uint8_t> batch(kBatch * yomtest::kProbeSize, 0);
    for (int i = 0; i < kBatch; ++i) {
        batch[static_cast<std::size_t>(i) * yomtest::kProbeSize] = 'B';
    }
    std::uint8_t end[yomtest::kProbeSize] = {'E'};
    auto start = Clock::now();
    for (int sent = 0; sent < frames; sent += kBatch) {
        SendAll(g_setup->probe, batch.data(), batch.size());
    }
    SendAll(g_setup->probe, end, sizeof(end));
    ReceiveAll(g_setup->probe, end, sizeof(end));
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (yom::detail::wire::Get32(end + 1) != static_cast<std::uint32_t>(frames)) {
        throw std::runtime_error("raw frames were lost");
    }
    return frames / seconds;
}

// Rounds of one-way calls and of raw frames alternate, so that both see the same machine; the
// ratio is that of the median rates.
void BM_OneWayThroughputVersusRawBatches(benchmark::State& state) {
    constexpr int kRounds = 21;
    constexpr int kPerRound = 64 * 1024;
    std::vector<double> calls;
    std::vector<double> frames;
    for (auto _ : state) {
        try {
            for (int round = 0; round < kRounds; ++round) {
                calls.push_back(OneWayCallsPerSecond(kPerRound));
                frames.push_back(RawFramesPerSecond(kPerRound));
            }
        } catch (const std::runtime_error& error) {
            state.SkipWithError(error.what());
            return;
        }
    }
    double callsMedian = Percentile(calls, 0.5);
    double framesMedian = Percentile(frames, 0.5);
    state.counters["calls_per_s"] = callsMedian;
    state.counters["raw_frames_per_s"] = framesMedian;
    state.counters["ratio"] = callsMedian / framesMedian;
    state.counters["calls_per_s_p10"] = Percentile(calls, 0.1);
    state.counters["raw_frames_per_s_p90"] = Percentile(frames, 0.9);
}
BENCHMARK(BM_OneWayThroughputVersusRawBatches)->Iterations(1)->UseRealTime();

void BM_AllocationsPerCall(benchmark::State& state) {
    constexpr int kCalls = 20000;
    double oneWay = 0;
    double twoWay = 0;
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {  // steady state first
            Record(i);
            IsPositive(i);
        }
        Recorded();
        long long before = g_allocations.load();
        for (int i = 0; i < kCalls; ++i) {
            Record(i);
        }
        Recorded();
        oneWay = static_cast<double>(g_allocations.load() - before - 0) / kCalls;
        before = g_allocations.load();
        for (int i = 0; i < kCalls; ++i) {
            IsPositive(i);
        }
        twoWay = static_cast<double>(g_allocations.load() - before) / kCalls;
    }
    state.counters["allocations_per_one_way"] = oneWay;
    state.counters["allocations_per_two_way"] = twoWay;
}
BENCHMARK(BM_AllocationsPerCall)->Iterations(3)->UseRealTime();

std::string PeerPath(const char* self) {
    std::string path = self;
    std::size_t slash = path.find_last_of('/');
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) +
           YOM_TEST_PEER_NAME;
}

bool SetUp(const char* self) {
    static yomtest::TableFactory echoFactory(yomtest::kEchoInterface, yomtest::HostEchoTable());
    static yomtest::TableFactory callbackFactory(yomtest::kCallbackInterface,
                                                 yomtest::CallbackTable());
    yom::ProxyFactoryMap::Instance().RegisterFactory(&echoFactory);
    yom::ProxyFactoryMap::Instance().RegisterFactory(&callbackFactory);
    if (!yom::Exchange::ConfigureAsMainExchange(0)) {
        return false;
    }
    g_setup = new Setup();
    g_setup->queue = new yom::MessageQueue();
    g_setup->root = new Callback();
    g_setup->root->ManageSelf(g_setup->queue.get(), "bench", 1);
    g_setup->callback = new Callback();
    g_setup->root->ManageObject(g_setup->callback.get());
    g_setup->probeEndpoint = yom::detail::OpenEndpoint();
    yom::Exchange::AdmitChild(g_setup->peer);
    if (!g_setup->peer.Run(PeerPath(self),
                           {"-port", yom::Directory::Instance().GetPort().str(), "-name", "bench",
                            "-probe", g_setup->probeEndpoint.port},
                           nullptr, false, false, false)) {
        return false;
    }
    Poller poller;
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!g_setup->probe.Valid() && Clock::now() < deadline) {
        poller.Clear();
        poller.Add(g_setup->probeEndpoint.listener, false);
        poller.Wait(50);
        g_setup->probe = yom::detail::Accept(g_setup->probeEndpoint.listener);
    }
    while (!g_setup->echo && Clock::now() < deadline) {
        g_setup->echo = g_setup->root->GetDistinguishedObject(yomtest::kEchoInterface, "bench", 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    g_setup->proxy = dynamic_cast<yom::ProxyObject*>(g_setup->echo.get());
    return g_setup->probe.Valid() && g_setup->proxy != nullptr;
}

void TearDown() {
    g_setup->echo = nullptr;
    g_setup->queue->ForwardShutdownToHandler(*g_setup->root);
    yom::Exchange::Shutdown();
    g_setup->peer.WaitForExit(5000);
    yom::detail::CloseEndpoint(g_setup->probeEndpoint);
    delete g_setup;
}

}  // namespace

int main(int argc, char** argv) {
    if (!SetUp(argv[0])) {
        std::fprintf(stderr, "cannot set up the peer process\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TearDown();
    return 0;
}
