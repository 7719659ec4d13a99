#pragma once

// One stand-in viewer per test suite: this process is its host, the viewer plays the suite's
// scenario, and each test reads back what the viewer logged while that test ran.

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/host_exchange.h"
#include "support/stand_in_objects.h"
#include "support/viewer_log.h"
#include "support/viewer_process.h"
#include "yom/managed_object.h"
#include "yu/smart_ptr.h"

namespace interfaces_test {

// Suite is the fixture that derives from PeerSuite<Suite>; its static Scenario() is the text
// that the viewer plays for all tests of the suite.
template <class Suite>
class PeerSuite : public ::testing::Test {
  protected:
    // Generous: the viewer starts slowly under an emulator.
    static constexpr int kTimeoutMs = 30000;

    static void SetUpTestSuite() {
        s_host = std::make_unique<support::HostExchange>();
        support::ViewerStart start;
        start.scenario = Suite::Scenario();
        s_viewer = std::make_unique<support::ViewerProcess>(start);
    }

    // Shutting the exchange down closes the viewer's connection, which ends it normally.
    static void TearDownTestSuite() {
        s_host.reset();
        if (s_viewer) {
            EXPECT_EQ(s_viewer->WaitForExit(kTimeoutMs), 0) << "the viewer did not end normally";
            s_viewer.reset();
        }
    }

    void SetUp() override {
        ASSERT_TRUE(s_viewer) << "the viewer was not started";
        m_firstLine = s_viewer->Log().Lines().size();
    }

    // A scenario step that could not run, a message the viewer refused and a call of the viewer
    // that failed each leave their own line.
    void TearDown() override {
        if (!s_viewer) {
            return;
        }
        for (const support::LogLine& line : LinesOfThisTest()) {
            EXPECT_TRUE(line.kind != "error" && line.kind != "reject" && line.kind != "fail")
                << line.text;
        }
    }

    // The object that the viewer published under its interface's name and name; null when it
    // does not appear in time or the viewer has ended.
    template <class Interface>
    static yu::SmartPtr<Interface> Published(const std::string& name) {
        return support::Published<Interface>(*s_host, *s_viewer, name, kTimeoutMs);
    }

    // Puts a servant of this process under the host's management, so that it can travel as a
    // handle and be called back.
    static void Manage(yom::ManagedObject& servant) {
        ASSERT_TRUE(s_host->Root().ManageObject(&servant));
    }

    // Serves this process's queue until done() holds; false when it still does not after the
    // time-out.
    template <class Done>
    static bool ServeUntil(Done done) {
        for (int waited = 0; !done(); waited += 10) {
            if (waited >= kTimeoutMs) {
                return false;
            }
            s_host->Serve(10);
        }
        return true;
    }

    std::vector<support::LogLine> LinesOfThisTest() const {
        std::vector<support::LogLine> lines = s_viewer->Log().Lines();
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(m_firstLine));
        return lines;
    }

    // The lines of this test as the log writes them, the numbers of the calls left out.
    std::vector<std::string> Transcript() const {
        std::vector<std::string> transcript;
        for (const support::LogLine& line : LinesOfThisTest()) {
            const std::optional<support::CallRecord> call = support::AsCall(line);
            transcript.push_back(call ? "call " + CallText(*call) : line.text);
        }
        return transcript;
    }

    // The calls that reached the viewer during this test, each as "object Selector value...".
    std::vector<std::string> LoggedCalls() const {
        std::vector<std::string> calls;
        for (const support::LogLine& line : LinesOfThisTest()) {
            if (const std::optional<support::CallRecord> call = support::AsCall(line)) {
                calls.push_back(call->object + " " + call->selector + Arguments(*call));
            }
        }
        return calls;
    }

    // The calls of this test once there are at least count of them; one-way calls are logged
    // when the viewer gets to them.
    std::vector<std::string> WaitForCalls(std::size_t count) const {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
        std::vector<std::string> calls = LoggedCalls();
        while (calls.size() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            calls = LoggedCalls();
        }
        return calls;
    }

  private:
    static std::string Arguments(const support::CallRecord& call) {
        std::string text;
        for (const std::string& argument : call.arguments) {
            text += " " + argument;
        }
        return text;
    }
    static std::string CallText(const support::CallRecord& call) {
        return call.object + " " + call.interfaceName + " " + call.selector + Arguments(call);
    }

    std::size_t m_firstLine = 0;
    inline static std::unique_ptr<support::HostExchange> s_host;
    inline static std::unique_ptr<support::ViewerProcess> s_viewer;
};

}  // namespace interfaces_test
