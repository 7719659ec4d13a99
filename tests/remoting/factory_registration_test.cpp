// Registration at load and unregistration at unload of a file's factory.

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "remoting/proxy.h"
#include "yom/proxy_factory_map.h"
#include "yp/dead_reference.h"

namespace {

// Checks that a factory held in an atomic slot is withdrawn and deleted exactly once, whatever the
// withdrawal does. The Unregistration tests pass their own withdrawal functions in place of the
// map's, so calls and failures can be provoked and counted; the two counters record withdrawals
// and destroyed factories. The Registration tests go through RegisterFactory, one of them against
// the real factory map.
std::atomic<int> g_deleted{0};
std::atomic<int> g_withdrawn{0};

class CountingFactory final : public yom::ProxyFactory {
  public:
    ~CountingFactory() override { ++g_deleted; }
    yu::Symbol GetInterfaceName() const override { return "test::Counting"; }
    yom::ProxyObject* CreateProxy(std::int16_t, std::uint32_t) override { return nullptr; }
    int GetMethodCount() const override { return 0; }
    yu::Symbol GetMethodName(int) const override { return yu::Symbol::EMPTY; }
    int GetMethodTag(int) const override { return -1; }
};

void Withdraw(yom::ProxyFactory*) {
    ++g_withdrawn;
}
void WithdrawFromDeadMap(yom::ProxyFactory*) {
    ++g_withdrawn;
    throw yp::DeadReference("the factory map is gone");
}
void WithdrawFailing(yom::ProxyFactory*) {
    ++g_withdrawn;
    throw std::logic_error("not a dead reference");
}

class Unregistration : public testing::Test {
  protected:
    void SetUp() override {
        // The counters are global and outlive a test, so each one has to start from zero.
        g_deleted = 0;
        g_withdrawn = 0;
        // Stored directly, without RegisterFactory, so the real map is not involved.
        m_slot.store(new CountingFactory());
    }

    std::atomic<yom::ProxyFactory*> m_slot{nullptr};
};

TEST_F(Unregistration, TwiceUnregistersAndDeletesOnce) {
    remoting::UnregisterFactory(m_slot, &Withdraw);
    // Finds the slot already empty and returns without a withdrawal.
    remoting::UnregisterFactory(m_slot, &Withdraw);
    EXPECT_EQ(g_withdrawn, 1);
    EXPECT_EQ(g_deleted, 1);
    EXPECT_EQ(m_slot.load(), nullptr);
}

TEST_F(Unregistration, DeadReferenceIsSwallowedAndTheFactoryStillDeleted) {
    EXPECT_NO_THROW(remoting::UnregisterFactory(m_slot, &WithdrawFromDeadMap));
    EXPECT_EQ(g_deleted, 1);
}

TEST_F(Unregistration, OtherExceptionsPassAfterTheFactoryIsDeleted) {
    EXPECT_THROW(remoting::UnregisterFactory(m_slot, &WithdrawFailing), std::logic_error);
    EXPECT_EQ(g_deleted, 1);
    // The slot is cleared although the exception passes on, so a later call cannot delete the
    // factory again.
    EXPECT_EQ(m_slot.load(), nullptr);
}

TEST_F(Unregistration, OfConcurrentCallersExactlyOneUnregisters) {
    std::vector<std::thread> callers;
    // Eight threads compete for one factory; whichever takes it out of the slot does the work and
    // the others find nothing.
    for (int index = 0; index < 8; ++index) {
        callers.emplace_back([this] { remoting::UnregisterFactory(m_slot, &Withdraw); });
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    EXPECT_EQ(g_withdrawn, 1);
    EXPECT_EQ(g_deleted, 1);
}

TEST(Registration, OffersTheFactoryToTheMapUntilUnregistered) {
    // Reset by hand, because these tests do not use the fixture.
    g_deleted = 0;
    std::atomic<yom::ProxyFactory*> slot{nullptr};
    auto* factory = new CountingFactory();
    remoting::RegisterFactory(slot, factory);
    EXPECT_EQ(slot.load(), factory);
    EXPECT_EQ(yom::ProxyFactoryMap::Instance().FindFactory("test::Counting"), factory);
    remoting::UnregisterFactory(slot);
    EXPECT_EQ(yom::ProxyFactoryMap::Instance().FindFactory("test::Counting"), nullptr);
    EXPECT_EQ(g_deleted, 1);
}

TEST(Registration, NoFactoryLeavesTheSlotEmptyAndUnregistrationDoesNothing) {
    std::atomic<yom::ProxyFactory*> slot{nullptr};
    remoting::RegisterFactory(slot, nullptr);
    EXPECT_EQ(slot.load(), nullptr);
    g_withdrawn = 0;
    remoting::UnregisterFactory(slot, &Withdraw);
    EXPECT_EQ(g_withdrawn, 0);
}

}  // namespace
