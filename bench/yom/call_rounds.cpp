/*
 * Measures what messaging calls between this process and a started peer process cost, next to raw
 * pings over a socket and through shared memory. SetUp has to succeed before a round runs, because
 * the rounds reach the queue, the echo object, the probe socket and the shared page through
 * g_setup; TearDown deletes that state, so no round may follow it. Calls start in StartCall and go
 * out through the echo object, and the rounds gather samples in vectors that are reduced to
 * percentiles at the end. The replaced operator new counts heap allocations for the rounds that
 * report them. Wrong answers and lost calls throw, while a failing probe socket aborts the
 * process.
 */
#include "call_rounds.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>

#include "cpu_clock.h"
#include "echo_protocol.h"
#include "poller.h"
#include "raw_client.h"
#include "shm_probe.h"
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

// Counts operator new over all threads of this process, not of the peer. It is never reset, so a
// round subtracts an earlier reading. Relaxed order is enough because no other data depends on the
// counter.
std::atomic<long long> g_allocations{0};

}  // namespace

// The standard array and nothrow forms end up here by default, so they are counted too; direct
// malloc calls are not.
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like exhausted memory here, so an empty request
    // asks for one byte.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}
// Must stay paired with the malloc in operator new above.
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace yombench {
namespace {

using Clock = std::chrono::steady_clock;
using yom::detail::Poller;
using yom::detail::Socket;

// Plays two parts in SetUp: the root that the other objects hang on, and the object whose handle
// the peer calls back.
class Callback : public yom::ManagedObject {
  public:
    yu::Symbol GetBaseClass(int index) const override {
        return index == 0 ? yu::Symbol(yomtest::kCallbackInterface) : yu::Symbol::EMPTY;
    }
    // Answers true without looking at the method or its arguments, so the nested rounds measure
    // messaging and not the work of a handler.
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
    // Borrowed from echo and valid only while echo holds the object.
    yom::ProxyObject* proxy = nullptr;
    // Its listener is opened before the peer starts, since the peer gets the port on its command
    // line.
    yom::detail::Endpoint probeEndpoint;
    // The connection accepted from probeEndpoint. It carries the raw frames and, once, the shared
    // page.
    Socket probe;
    yomtest::ShmProbe shm;
    yp::Process peer;
};
// Null until SetUp allocates it. The helpers below use it unchecked.
Setup* g_setup = nullptr;

double Microseconds(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Returns only when the whole buffer is sent. Send may take a part of it, or nothing while the
// socket has no room; a negative result ends the process, as the probe's figures would mean
// nothing afterwards.
void SendAll(Socket& socket, const std::uint8_t* data, std::size_t size) {
    Poller poller;
    while (size > 0) {
        long sent = socket.Send(data, size);
        if (sent < 0) {
            std::abort();
        }
        // Waiting in the poller keeps a full socket from turning this loop into a busy one.
        if (sent == 0) {
            poller.Clear();
            poller.Add(socket, true);
            poller.Wait(-1);
            continue;
        }
        // After a short write of 40 bytes out of 64, data moves on by 40 and 24 remain.
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
}

// The counterpart of SendAll: it gathers pieces until size bytes are there. A result of 0 means
// nothing has arrived yet, so it waits and tries again.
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

// The first byte tells the peer what kind of frame it is: 'P' here, 'B' and 'E' in the throughput
// round, 'S' for sharing the page. Only the size of the answer matters; its content is not
// checked.
double RawPing() {
    std::uint8_t frame[yomtest::kProbeSize] = {'P'};
    auto start = Clock::now();
    SendAll(g_setup->probe, frame, sizeof(frame));
    ReceiveAll(g_setup->probe, frame, sizeof(frame));
    return Microseconds(start);
}

// With true the sides may spin before they sleep; FutexPing passes false, so they sleep at once.
double ShmPing() {
    return g_setup->shm.Ping(true);
}

double FutexPing() {
    return g_setup->shm.Ping(false);
}

// The tag goes through the proxy's Rebind first, so callers pass the yomtest constants unchanged.
yom::MessageWriter StartCall(int tag) {
    return g_setup->echo->StartNewMessage(g_setup->proxy->Rebind(static_cast<std::int16_t>(tag)));
}

bool IsPositive(std::int32_t value) {
    yom::MessageWriter writer = StartCall(yomtest::kIsPositive);
    writer.PushInt32Value(value);
    writer.MarkNeedsReplyFlag();
    // Kept in a variable because DeliverMessage leaves the reply in this same message. The reader
    // must therefore be made after the delivery.
    yom::MessagePtr message = writer.FinaliseMessage();
    g_setup->echo->DeliverMessage(message);
    yom::MessageReader reader(message);
    bool result = false;
    reader.GetBooleanValue(result);
    return result;
}

// Covers writing the message, the round trip and reading the reply. The answer for 7 must be true;
// anything else throws and so ends the whole round.
double TimedCall() {
    auto start = Clock::now();
    if (!IsPositive(7)) {
        throw std::runtime_error("a call was answered wrongly");
    }
    return Microseconds(start);
}

// The reply flag makes the caller wait until the peer has slept; the reply itself is not read.
void SleepingCall(std::int32_t milliseconds) {
    yom::MessageWriter writer = StartCall(yomtest::kSleep);
    writer.PushInt32Value(milliseconds);
    writer.MarkNeedsReplyFlag();
    g_setup->echo->DeliverMessage(writer.FinaliseMessage());
}

// With the reply flag cleared, delivery does not wait for the peer to handle the call. A later
// Recorded() provides that wait.
void Record(std::int32_t value) {
    yom::MessageWriter writer = StartCall(yomtest::kRecord);
    writer.PushInt32Value(value);
    writer.ClearNeedsReplyFlag();
    g_setup->echo->DeliverMessage(writer.FinaliseMessage());
}

// The peer's number keeps growing from round to round, so callers compare two readings.
std::int32_t Recorded() {
    yom::MessageWriter writer = StartCall(yomtest::kGetRecorded);
    writer.MarkNeedsReplyFlag();
    yom::MessagePtr message = writer.FinaliseMessage();
    g_setup->echo->DeliverMessage(message);
    yom::MessageReader reader(message);
    std::int32_t count = 0;
    reader.GetInt32Value(count);
    return count;
}

// The time includes the outer call, so with 1000 callbacks a thousandth of its cost lands on each.
// The helper is made before the clock starts.
double NestedCall(std::int32_t callbacks) {
    yom::Helper helper(g_setup->root);
    auto start = Clock::now();
    yom::MessageWriter writer = StartCall(yomtest::kCallBack);
    helper.PushHandleValue(g_setup->callback, 0, writer);
    writer.PushInt32Value(callbacks);
    writer.MarkNeedsReplyFlag();
    g_setup->echo->DeliverMessage(writer.FinaliseMessage());
    return Microseconds(start);
}

// Sorts its own copy, so the caller's samples keep their order. The index is rounded down without
// interpolation: of 21 values, 0.5 takes index 10 and 0.9 index 18. The values must not be empty,
// since size() - 1 would wrap around.
double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

// The medians and 99th percentiles of the calls against those of each raw probe.
void AddRatios(Figures& figures, const std::string& name, const std::vector<double>& calls,
               const std::vector<double>& socket, const std::vector<double>& shm) {
    // Each ratio divides equal percentiles: a call median of 12 us over a socket median of 8 us
    // gives 1.5. Above 1 the call is slower than the probe.
    double median = Percentile(calls, 0.5);
    double p99 = Percentile(calls, 0.99);
    figures.emplace_back("socket_median_us", Percentile(socket, 0.5));
    figures.emplace_back("socket_p99_us", Percentile(socket, 0.99));
    figures.emplace_back("shm_median_us", Percentile(shm, 0.5));
    figures.emplace_back("shm_p99_us", Percentile(shm, 0.99));
    figures.emplace_back(name + "_median_us", median);
    figures.emplace_back(name + "_p99_us", p99);
    figures.emplace_back("ratio_median_socket", median / Percentile(socket, 0.5));
    figures.emplace_back("ratio_p99_socket", p99 / Percentile(socket, 0.99));
    figures.emplace_back("ratio_median_shm", median / Percentile(shm, 0.5));
    figures.emplace_back("ratio_p99_shm", p99 / Percentile(shm, 0.99));
}

// One round of one-way calls, ended by a two-way call that returns once all were handled.
double OneWayCallsPerSecond(int calls) {
    // The baseline also waits for one-way calls left from before, so that they do not fall into
    // the timed span.
    std::int32_t before = Recorded();
    auto start = Clock::now();
    for (int i = 0; i < calls; ++i) {
        Record(before + i);
    }
    // Stays inside the timed span, so that the rate is that of calls handled and not merely handed
    // over.
    std::int32_t after = Recorded();
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // With 65536 recorded before and 65536 calls made, the second reading must be 131072.
    if (after - before != calls) {
        throw std::runtime_error("one-way calls were lost");
    }
    return calls / seconds;
}

// One round of raw 64-byte frames written in batches, ended by a frame that the peer answers
// with its count.
double RawFramesPerSecond(int frames) {
    // The number of frames must be a multiple of this. Asking for 100 would send two batches, 128
    // frames, and the count check would throw.
    constexpr int kBatch = 64;
    std::vector<std::uint8_t> batch(kBatch * yomtest::kProbeSize, 0);
    for (int i = 0; i < kBatch; ++i) {
        // Marks the first byte of each frame; with 64-byte frames these are the offsets 0, 64, 128
        // and so on.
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
    // The answer has overwritten end, with the count in the four bytes after the first. It is
    // compared with this round's frames alone, so the peer has to count afresh for each round.
    if (yom::detail::wire::Get32(end + 1) != static_cast<std::uint32_t>(frames)) {
        throw std::runtime_error("raw frames were lost");
    }
    return frames / seconds;
}

// Hands the shared-memory probe's page to the peer's probe, which answers once it serves it.
bool ShareShmProbe() {
    std::uint8_t frame[yomtest::kProbeSize] = {'S'};
    std::intptr_t attached = -1;
    try {
        // Needs the process id of a running peer, so this comes after Run. ShareWith gives the
        // number that travels in the frame and fills in attached.
        yom::detail::wire::Put32(
            frame + 1, g_setup->shm.Mapping().ShareWith(g_setup->peer.GetProcId(), attached));
    } catch (const std::exception&) {
        return false;
    }
    // A single Send and not SendAll, because the attachment goes with this one write. A short
    // write counts as failure.
    if (g_setup->probe.Send(frame, sizeof(frame), attached) != static_cast<long>(sizeof(frame))) {
        return false;
    }
    ReceiveAll(g_setup->probe, frame, sizeof(frame));
    // ReceiveAll has replaced the buffer, so this tests the peer's answer and not the 'S' set
    // above.
    return frame[0] == 'S';
}

// Keeps the directory with its last separator: "out/bench" gives "out/" plus the peer's name, and
// a bare "bench" gives the name alone. Both kinds of slash are looked for because Windows paths
// may mix them.
std::string PeerPath(const char* self) {
    std::string path = self;
    std::size_t slash = path.find_last_of("/\\");
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) +
           YOM_TEST_PEER_NAME;
}

// Both loops share one deadline of ten seconds, so a slow connection leaves less time for finding
// the echo object.
bool ConnectProbes() {
    Poller poller;
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!g_setup->probe.Valid() && Clock::now() < deadline) {
        poller.Clear();
        poller.Add(g_setup->probeEndpoint.listener, false);
        poller.Wait(50);
        g_setup->probe = yom::detail::Accept(g_setup->probeEndpoint.listener);
    }
    // The peer may not have registered its object yet, so the lookup is repeated until it gives
    // one.
    while (!g_setup->echo && Clock::now() < deadline) {
        g_setup->echo = g_setup->root->GetDistinguishedObject(yomtest::kEchoInterface, "bench", 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Null when the lookup ran out of time, and also when the object is not a proxy.
    g_setup->proxy = dynamic_cast<yom::ProxyObject*>(g_setup->echo.get());
    // The order matters: the page can be shared only over a valid probe socket.
    return g_setup->probe.Valid() && g_setup->proxy != nullptr && ShareShmProbe();
}

}  // namespace

bool SetUp(const char* self) {
    // Static because the factory map is given their addresses, which have to stay valid after
    // SetUp returns.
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
    // The root goes on the queue first, and the callback is then managed through the root.
    g_setup->root->ManageSelf(g_setup->queue.get(), "bench", 1);
    g_setup->callback = new Callback();
    g_setup->root->ManageObject(g_setup->callback.get());
    g_setup->probeEndpoint = yom::detail::OpenEndpoint();
    // Comes before Run, so that the peer is already admitted when it first connects.
    yom::Exchange::AdmitChild(g_setup->peer);
    if (!g_setup->peer.Run(PeerPath(self),
                           {"-port", yom::Directory::Instance().GetPort().str(), "-name", "bench",
                            "-probe", g_setup->probeEndpoint.port},
                           nullptr, false, false, false)) {
        return false;
    }
    return ConnectProbes();
}

// Undone in order: the echo object is released while the exchange still runs, then the root and
// the exchange shut down, and only then is the peer waited for. The listener closes last, before
// the state goes.
void TearDown() {
    g_setup->echo = nullptr;
    g_setup->queue->ForwardShutdownToHandler(*g_setup->root);
    yom::Exchange::Shutdown();
    g_setup->peer.WaitForExit(5000);
    yom::detail::CloseEndpoint(g_setup->probeEndpoint);
    delete g_setup;
}

// Socket pings, shared-memory pings and calls alternate, so that all see the same machine; then
// shared-memory pings whose sides sleep at once give the cost of the futex wake-up itself.
Figures TwoWayCalls(int calls) {
    for (int i = 0; i < 2000; ++i) {  // warm every path
        RawPing();
        ShmPing();
        TimedCall();
    }
    std::vector<double> socket, shm, timed, futex;
    for (int i = 0; i < calls; ++i) {
        socket.push_back(RawPing());
        shm.push_back(ShmPing());
        timed.push_back(TimedCall());
    }
    // 20000 calls give 2000 of these pings. Fewer than 10 calls would give none, and Percentile
    // needs at least one.
    for (int i = 0; i < calls / 10; ++i) {
        futex.push_back(FutexPing());
    }
    Figures figures;
    AddRatios(figures, "call", timed, socket, shm);
    figures.emplace_back("shm_sleeping_median_us", Percentile(futex, 0.5));
    figures.emplace_back("shm_sleeping_p99_us", Percentile(futex, 0.99));
    return figures;
}

// Rounds of socket pings, of shared-memory pings and of callbacks inside one call alternate;
// the figures compare the rounds' means per ping and per callback. Then one call with 100,000
// callbacks shows the memory staying flat.
Figures NestedCallbacks() {
    constexpr std::int32_t kCallbacks = 100000;
    constexpr int kRound = 1000;
    // The percentiles are taken over 150 round means, so one slow ping is averaged away within its
    // round; p99 is the mean at index 147.
    constexpr int kRounds = 150;
    std::vector<double> socket, shm, nested;
    for (int round = 0; round < kRounds; ++round) {
        double total = 0;
        for (int i = 0; i < kRound; ++i) {
            total += RawPing();
        }
        socket.push_back(total / kRound);
        total = 0;
        for (int i = 0; i < kRound; ++i) {
            total += ShmPing();
        }
        shm.push_back(total / kRound);
        nested.push_back(NestedCall(kRound) / kRound);
    }
    // Read before the allocation counter, and read again only after the difference is taken,
    // because ResidentKb may allocate memory itself.
    long before = ResidentKb();
    long long allocationsBefore = g_allocations.load();
    NestedCall(kCallbacks);
    // Includes the outer call: 250 allocations in all would show as 0.0025 per callback.
    long long allocations = g_allocations.load() - allocationsBefore;
    Figures figures;
    AddRatios(figures, "callback", nested, socket, shm);
    figures.emplace_back("allocations_per_callback", static_cast<double>(allocations) / kCallbacks);
    figures.emplace_back("rss_growth_kb", static_cast<double>(ResidentKb() - before));
    return figures;
}

// Rounds of one-way calls and of raw frames alternate; the ratio is that of the median rates.
Figures OneWayThroughput() {
    constexpr int kRounds = 21;
    // 65536 frames are 1024 full batches, as RawFramesPerSecond requires.
    constexpr int kPerRound = 64 * 1024;
    std::vector<double> calls, frames;
    for (int round = 0; round < kRounds; ++round) {
        calls.push_back(OneWayCallsPerSecond(kPerRound));
        frames.push_back(RawFramesPerSecond(kPerRound));
    }
    double callsMedian = Percentile(calls, 0.5);
    double framesMedian = Percentile(frames, 0.5);
    // The last two figures show the spread: index 2 of the 21 sorted call rates and index 18 of
    // the frame rates.
    return {{"calls_per_s", callsMedian},
            {"raw_frames_per_s", framesMedian},
            {"ratio", callsMedian / framesMedian},
            {"calls_per_s_p10", Percentile(calls, 0.1)},
            {"raw_frames_per_s_p90", Percentile(frames, 0.9)}};
}

// The CPU time of both sides per fast call (mostly spent waiting, spinning when the channel is
// the shared memory), and the caller's per call that the peer answers after 1 ms (its spin is
// bounded).
Figures SpinCpu() {
    constexpr int kFast = 20000;
    constexpr int kSlow = 200;
    std::uint32_t peer = g_setup->peer.GetProcId();
    auto start = Clock::now();
    // These variables hold the starting readings first and the cost per call later. The caller is
    // measured by its thread, the peer by its whole process.
    double cpu = ThreadCpuMicroseconds();
    double peerCpu = ProcessCpuMicroseconds(peer);
    for (int i = 0; i < kFast; ++i) {
        TimedCall();
    }
    double wall = Microseconds(start) / kFast;
    cpu = (ThreadCpuMicroseconds() - cpu) / kFast;
    peerCpu = (ProcessCpuMicroseconds(peer) - peerCpu) / kFast;
    double slowCpu = ThreadCpuMicroseconds();
    for (int i = 0; i < kSlow; ++i) {
        SleepingCall(1);
    }
    // A caller that spun through the whole wait would show about 1000 us here.
    slowCpu = (ThreadCpuMicroseconds() - slowCpu) / kSlow;
    return {{"wall_us_per_call", wall},
            {"caller_cpu_us_per_call", cpu},
            {"peer_cpu_us_per_call", peerCpu},
            {"caller_cpu_us_per_1ms_call", slowCpu}};
}

// Both processes' CPU time while their connection has no traffic (the peer's includes its
// probes' threads).
Figures IdleCpu() {
    std::uint32_t peer = g_setup->peer.GetProcId();
    // One call makes sure the connection has been used; the pause then lets any spinning end
    // before the first reading.
    TimedCall();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    double host = ProcessCpuMicroseconds();
    double peerCpu = ProcessCpuMicroseconds(peer);
    auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    // A sleep may last longer than asked, so the rates use the time that really passed.
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return {{"host_cpu_us_per_s", (ProcessCpuMicroseconds() - host) / seconds},
            {"peer_cpu_us_per_s", (ProcessCpuMicroseconds(peer) - peerCpu) / seconds}};
}

Figures Allocations() {
    constexpr int kCalls = 20000;
    for (int i = 0; i < kCalls; ++i) {  // steady state first
        Record(i);
        IsPositive(i);
    }
    // Waits until the warm-up's one-way calls are handled, so that none is still under way at the
    // first reading.
    Recorded();
    long long before = g_allocations.load();
    for (int i = 0; i < kCalls; ++i) {
        Record(i);
    }
    // Its own allocations are counted too, spread over the 20000 calls.
    Recorded();
    double oneWay = static_cast<double>(g_allocations.load() - before) / kCalls;
    before = g_allocations.load();
    for (int i = 0; i < kCalls; ++i) {
        IsPositive(i);
    }
    double twoWay = static_cast<double>(g_allocations.load() - before) / kCalls;
    return {{"allocations_per_one_way", oneWay}, {"allocations_per_two_way", twoWay}};
}

}  // namespace yombench
