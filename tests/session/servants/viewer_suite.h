#pragma once

// One stand-in viewer per test suite, playing the suite's scenario against this process as its
// host. The tests hand the viewer the servants under test as handles, serve this process's
// queue while the viewer calls back, and read what the viewer logged during the test.

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "support/host_exchange.h"
#include "support/stand_in_objects.h"
#include "support/viewer_log.h"
#include "support/viewer_process.h"
#include "yom/managed_object.h"

namespace servants_test {

// Suite derives from ViewerSuite<Suite> and gives the viewer's scenario as its static
// Scenario(); a suite whose viewer ends otherwise than normally gives its exit code as
// ViewerExitCode().
template <class Suite>
class ViewerSuite : public ::testing::Test {
  public:
    static int ViewerExitCode() { return 0; }

  protected:
    // Generous: the viewer starts slowly under an emulator.
    static constexpr int kTimeoutMs = 30000;
    // The window id under which the viewer publishes its kernel.
    static constexpr const char* kWindowId = "0000BEEF_1";

    static void SetUpTestSuite() {
        s_host = std::make_unique<support::HostExchange>();
        support::ViewerStart start;
        start.windowId = kWindowId;
        start.scenario = Suite::Scenario();
        s_viewer = std::make_unique<support::ViewerProcess>(start);
    }

    // Shutting the exchange down closes the viewer's connection, which ends it.
    static void TearDownTestSuite() {
        s_host.reset();
        if (s_viewer) {
            EXPECT_EQ(s_viewer->WaitForExit(kTimeoutMs), Suite::ViewerExitCode());
            s_viewer.reset();
        }
    }

    void SetUp() override {
        ASSERT_TRUE(s_viewer) << "the viewer was not started";
        m_firstLine = s_viewer->Log().Lines().size();
    }

    // A scenario fault, a refused message and a failed call of the viewer each leave a line.
    void TearDown() override {
        if (!s_viewer) {
            return;
        }
        for (const support::LogLine& line : LinesOfThisTest()) {
            EXPECT_TRUE(line.kind != "error" && line.kind != "reject" && line.kind != "fail")
                << line.text;
        }
    }

    static support::HostExchange& Host() { return *s_host; }
    static support::ViewerProcess& Viewer() { return *s_viewer; }

    template <class Interface>
    static yu::SmartPtr<Interface> Published(const std::string& name) {
        return support::Published<Interface>(*s_host, *s_viewer, name, kTimeoutMs);
    }

    // Puts an object of this process under the host's root, so that it can travel as a handle.
    static void Manage(yom::ManagedObject& object) {
        ASSERT_TRUE(s_host->Root().ManageObject(&object));
    }

    // Serves this process's queue until done() holds; false when it still does not after the
    // time-out.
    template <class Done>
    static bool ServeUntil(Done done) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) {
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

    // Whether the viewer logged a line of exactly this text during this test.
    bool Logged(const std::string& text) const { return Count(text) > 0; }

    std::size_t Count(const std::string& text) const {
        std::size_t count = 0;
        for (const support::LogLine& line : LinesOfThisTest()) {
            count += line.text == text ? 1 : 0;
        }
        return count;
    }

    // The calls that the viewer received during this test, as "object Selector value...".
    std::vector<std::string> CallsOfThisTest() const {
        std::vector<std::string> calls;
        for (const support::LogLine& line : LinesOfThisTest()) {
            if (const auto call = support::AsCall(line)) {
                std::string text = call->object + " " + call->selector;
                for (const std::string& argument : call->arguments) {
                    text += " " + argument;
                }
                calls.push_back(text);
            }
        }
        return calls;
    }

    // How often the viewer received this call ("object Selector value...") during this test.
    std::size_t CallCount(const std::string& call) const {
        std::size_t count = 0;
        for (const std::string& received : CallsOfThisTest()) {
            count += received == call ? 1 : 0;
        }
        return count;
    }

  private:
    std::size_t m_firstLine = 0;
    inline static std::unique_ptr<support::HostExchange> s_host;
    inline static std::unique_ptr<support::ViewerProcess> s_viewer;
};

}  // namespace servants_test
