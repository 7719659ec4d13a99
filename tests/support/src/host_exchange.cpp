/*
 * Makes the test process the main exchange and keeps a root object on a queue that runs only while
 * Serve polls it. WaitForObject alternates lookups through that root with short calls to Serve, so
 * incoming calls are still handled while it waits.
 */
#include "support/host_exchange.h"

#include <chrono>
#include <stdexcept>

#include "yom/exchange.h"

namespace support {

namespace {

using Clock = std::chrono::steady_clock;

// The host's own managed object; it ignores what reaches it.
class HostRoot final : public yom::ManagedObject {};

}  // namespace

HostExchange::HostExchange() {
    if (!yom::Exchange::ConfigureAsMainExchange(0)) {
        throw std::runtime_error("the main exchange cannot be configured");
    }
    m_queue = new yom::MessageQueue();
    m_root = new HostRoot();
    if (!m_root->ManageSelf(m_queue.get(), yu::Symbol("test-host"), 1)) {
        throw std::runtime_error("the host's root cannot be managed");
    }
}

HostExchange::~HostExchange() {
    // Members are released only after this body, so the root is dropped by hand to go before the
    // shutdown.
    m_root = nullptr;
    yom::Exchange::Shutdown();
}

void HostExchange::Serve(int milliseconds) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        m_queue->PollNewMessages();
        // Whole milliseconds: with 0.6 ms left this is 0 and the loop ends. Since the poll comes
        // first, Serve(0) still polls once.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return;
        }
        m_queue->WaitForNewMessages(static_cast<int>(left));
    }
}

yu::SmartPtr<yom::ManagedObject> HostExchange::WaitForObject(const std::string& className,
                                                             const std::string& name,
                                                             int timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        yu::SmartPtr<yom::ManagedObject> object =
            m_root->GetDistinguishedObject(yu::Symbol(className), yu::Symbol(name), 0);
        // Checked after the lookup, so a timeoutMs of 0 still looks once.
        if (object || Clock::now() >= deadline) {
            return object;
        }
        Serve(10);
    }
}

}  // namespace support
