#include "serve.h"

#include <algorithm>
#include <chrono>
#include <cstddef>

#include "exchange_core.h"
#include "spin_mutex.h"
#include "window_wait.h"

namespace yom::detail {
namespace {

// How long a waiting thread spins on its rings before it sleeps: a peer that answers within
// this costs no system call on either side.
constexpr int kSpinMicroseconds = 50;

// After a wait: the first count connections need no wake-ups any more.
void WakeUp(const std::vector<Connection*>& polled, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        polled[i]->Awake();
    }
}

// Releases, on leaving, the claims taken by one ServeUntil.
class ClaimScope {
  public:
    explicit ClaimScope(ThreadContext& context)
        : m_context(context), m_base(context.Claims().size()) {}
    ~ClaimScope() {
        auto& claims = m_context.Claims();
        for (std::size_t i = m_base; i < claims.size(); ++i) {
            claims[i]->Release(&m_context);
        }
        claims.resize(m_base);
    }
    ClaimScope(const ClaimScope&) = delete;
    ClaimScope& operator=(const ClaimScope&) = delete;

    // Gives up the claims on connections that have closed, so that they can go.
    void DropClosed() {
        auto& claims = m_context.Claims();
        for (std::size_t i = m_base; i < claims.size();) {
            if (claims[i]->IsOpen()) {
                ++i;
                continue;
            }
            claims[i]->Release(&m_context);
            claims.erase(claims.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    void Claim(Connection& connection) {
        auto& claims = m_context.Claims();
        for (std::size_t i = m_base; i < claims.size(); ++i) {
            if (claims[i].get() == &connection) {
                return;
            }
        }
        if (connection.IsOpen() && connection.TryClaim(&m_context)) {
            connection.Awake();  // this thread reads it now: no wake-ups while it spins
            claims.emplace_back(&connection);
        }
    }

  private:
    ThreadContext& m_context;
    std::size_t m_base;
};

// Spins a short while for work in the rings of the polled connections or for the thread's wake
// event, then asks their peers to wake this thread through the socket. True when there is work
// now (the wake event then consumed): the thread need not wait.
bool AwaitRings(ThreadContext& context, const std::vector<Connection*>& polled) {
    if (std::none_of(polled.begin(), polled.end(), [](Connection* c) { return c->UsesRing(); })) {
        return false;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(kSpinMicroseconds);
    for (unsigned turn = 1;; ++turn) {
        if (context.Wake().Signalled()) {
            context.Wake().Consume();
            return true;
        }
        for (Connection* connection : polled) {
            if (connection->HasRingWork()) {
                return true;
            }
        }
        if (turn % 64 == 0 && std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        CpuRelax();
    }
    for (std::size_t i = 0; i < polled.size(); ++i) {
        if (!polled[i]->PrepareToSleep()) {
            WakeUp(polled, i);
            return true;
        }
    }
    return false;
}

bool SeenBefore(const std::vector<yu::SmartPtr<Connection>>& claims, std::size_t index) {
    for (std::size_t i = 0; i < index; ++i) {
        if (claims[i] == claims[index]) {
            return true;
        }
    }
    return false;
}

}  // namespace

void ServeUntil(ThreadContext& context, Connection* preferred, Serving serving,
                WaitCondition& condition) {
    const bool turns = serving == Serving::Turns;
    ExchangeCore& core = ExchangeCore::Instance();
    ClaimScope scope(context);
    Poller& poller = context.GetPoller();
    bool rescan = false;
    for (;;) {
        if (condition.Met()) {
            return;
        }
        if (turns ? context.ServeQueues() : context.ServeCalls()) {
            continue;
        }
        if (condition.Met()) {
            return;
        }
        scope.DropClosed();
        if (preferred != nullptr) {
            scope.Claim(*preferred);
        }
        if (turns) {
            if (context.OpenCacheGeneration() != core.Generation()) {
                context.OpenCacheGeneration() = core.Generation();
                core.OpenConnections(context.OpenCache());
            }
            for (auto& connection : context.OpenCache()) {
                scope.Claim(*connection);
            }
        }
        auto& claims = context.Claims();
        auto& polled = context.Polled();
        std::uint64_t wait = context.BeginWait();
        polled.clear();
        poller.Clear();
        poller.Add(context.Wake());
        bool unfinished = false;
        for (std::size_t i = 0; i < claims.size(); ++i) {
            if (claims[i]->IsOpen() && !SeenBefore(claims, i)) {
                polled.push_back(claims[i].get());
                poller.Add(claims[i]->GetSocket(), claims[i]->WantsWritable());
                unfinished = unfinished || claims[i]->Unfinished();
            }
        }
        int timeout = unfinished || rescan ? 0 : turns ? context.TimeRemaining() : -1;
        bool sentMessages = false;
        if (timeout != 0 && AwaitRings(context, polled)) {
            poller.MarkNoneReady();
        } else {
            if (context.HasWindows()) {
                sentMessages = AwaitSocketsOrSentMessages(poller, timeout);
            } else {
                poller.Wait(timeout);
            }
            WakeUp(polled, polled.size());
        }
        rescan = false;
        if (poller.Readable(0)) {
            context.Wake().Consume();
        }
        for (std::size_t i = 0; i < polled.size(); ++i) {
            if (poller.Readable(i + 1)) {
                polled[i]->NoteReadable();
            }
            if (poller.Readable(i + 1) || poller.Writable(i + 1) || polled[i]->Unfinished() ||
                polled[i]->HasRingWork()) {
                core.Service(*polled[i], context.Router());
                if (context.WaitReused(wait)) {
                    // A handler waited in between: look at the connections again.
                    rescan = true;
                    break;
                }
            }
        }
        // Last, since a window procedure may wait in a call of its own with this poller.
        if (sentMessages) {
            HandleSentMessages();
        }
    }
}

}  // namespace yom::detail
