// The exception guard on a manager of its own: what each failure traces, that the manager is
// shut down once and dropped for good, also when its shutdown fails, and that a guarded call
// nested in another one leaves the outer call a live manager.

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "host/facade/exception_guard.h"
#include "yp/trace_capture.h"

namespace host_test {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

class FakeManager : public yu::RefCounted {
  public:
    explicit FakeManager(int* shutdowns, std::function<void()> onShutdown = {})
        : m_shutdowns(shutdowns), m_onShutdown(std::move(onShutdown)) {}

    void Shutdown() {
        ++*m_shutdowns;
        if (m_onShutdown) {
            m_onShutdown();
        }
    }
    int Answer() const { return 42; }

  private:
    int* m_shutdowns;
    std::function<void()> m_onShutdown;
};

void Throw(const std::function<void()>& thrower) {
    if (thrower) {
        thrower();
    }
}

struct GuardCase {
    const char* name;
    std::function<void()> call;      // what the guarded call throws
    std::function<void()> shutdown;  // what the manager's shutdown throws
    int result;
    std::vector<std::string> trace;
};

class ExceptionGuardTest : public ::testing::Test {
  protected:
    const yp::LMTracer m_tracer{"guardtest", "Guard"};
    yp::ScopedTraceCapture m_capture{"guardtest/Guard:all"};
    int m_shutdowns = 0;

    std::vector<std::string> Trace() const { return m_capture->Texts("guardtest", "Guard"); }
};

TEST_F(ExceptionGuardTest, EachFailureIsTracedAndEndsTheManagerOnce) {
    const GuardCase cases[] = {
        {"no failure", {}, {}, 42, {}},
        {"a std::exception",
         [] { throw std::runtime_error("the peer went away"); },
         {},
         -1,
         {"exception: the peer went away\n"}},
        {"another exception", [] { throw 17; }, {}, -1, {"...shutdown exception\n"}},
        {"a shutdown that fails too",
         [] { throw std::logic_error("first"); },
         [] { throw std::runtime_error("second"); },
         -1,
         {"exception: first\n", "exception in Shutdown: second\n"}},
        {"a shutdown that throws something else",
         [] { throw std::logic_error("first"); },
         [] { throw 3.5; },
         -1,
         {"exception: first\n", "...exception in Shutdown\n"}},
    };
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_capture->Clear();
        m_shutdowns = 0;
        yu::SmartPtr<FakeManager> handle(new FakeManager(&m_shutdowns, c.shutdown));
        const int result = host::RunGuarded(handle, m_tracer, -1, [&](FakeManager& manager) {
            Throw(c.call);
            return manager.Answer();
        });
        EXPECT_EQ(result, c.result);
        EXPECT_THAT(Trace(), ElementsAreArray(c.trace));
        const bool failed = !c.trace.empty();
        EXPECT_EQ(m_shutdowns, failed ? 1 : 0);
        EXPECT_EQ(static_cast<bool>(handle), !failed);

        m_capture->Clear();
        bool called = false;
        EXPECT_EQ(host::RunGuarded(handle, m_tracer, -2,
                                   [&](FakeManager&) {
                                       called = true;
                                       return 0;
                                   }),
                  failed ? -2 : 0);
        EXPECT_EQ(called, !failed) << "a dropped manager is never called again";
        EXPECT_THAT(Trace(), IsEmpty());
        EXPECT_EQ(m_shutdowns, failed ? 1 : 0);
    }
}

// A report that arrives during a command and fails drops the manager under the command's feet;
// the command still finishes on a live manager, and its own failure shuts nothing down again.
TEST_F(ExceptionGuardTest, AFailureNestedInAGuardedCallShutsTheManagerDownOnce) {
    yu::SmartPtr<FakeManager> handle(new FakeManager(&m_shutdowns));
    const int result = host::RunGuarded(handle, m_tracer, -1, [&](FakeManager& outer) -> int {
        const int nested = host::RunGuarded(
            handle, m_tracer, -3, [](FakeManager&) -> int { throw std::runtime_error("nested"); });
        EXPECT_EQ(nested, -3);
        EXPECT_FALSE(handle);
        EXPECT_EQ(outer.Answer(), 42) << "the outer call still holds its manager";
        throw std::runtime_error("outer");
    });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(m_shutdowns, 1);
    EXPECT_THAT(Trace(), ElementsAreArray({"exception: nested\n", "exception: outer\n"}));
}

}  // namespace
}  // namespace host_test
