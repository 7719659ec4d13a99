#pragma once

// One stand-in viewer per test suite, playing the suite's scenario against this process as its
// host. The tests hand the viewer the servants under test as handles, serve this process's
// queue while the viewer calls back, and read back what the viewer logged during the test.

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

namespace support {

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
        s_host = std::make_unique<HostExchange>();
        ViewerStart start;
        start.windowId = kWindowId;
        start.scenario = Suite::Scenario();
        s_viewer = std::make_unique<ViewerProcess>(start);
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

    // A scenario step that could not run, a message the viewer refused and a call of the viewer
    // that failed each leave their own line.
    void TearDown() override {
        if (!s_viewer) {
            return;
        }
        for (const LogLine& line : LinesOfThisTest()) {
            EXPECT_TRUE(line.kind != "error" && line.kind != "reject" && line.kind != "fail")
                << line.text;
        }
    }

    static HostExchange& Host() { return *s_host; }
    static ViewerProcess& Viewer() { return *s_viewer; }

    // The object that the viewer published under its interface's name and name; null when it
    // does not appear in time or the viewer has ended.
    template <class Interface>
    static yu::SmartPtr<Interface> Published(const std::string& name) {
        return support::Published<Interface>(*s_host, *s_viewer, name, kTimeoutMs);
    }

    // Puts a servant of this process under the host's root, so that it can travel as a handle
    // and be called back.
    static void Manage(yom::ManagedObject& servant) {
        ASSERT_TRUE(s_host->Root().ManageObject(&servant));
    }

    // Serves this process's queue, serveMs at a time, until done() holds; false when it still
    // does not after timeoutMs.
    template <class Done>
    static bool ServeUntil(Done done, int serveMs = 10, int timeoutMs = kTimeoutMs) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            s_host->Serve(serveMs);
        }
        return true;
    }

    std::vector<LogLine> LinesOfThisTest() const {
        std::vector<LogLine> lines = s_viewer->Log().Lines();
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(m_firstLine));
        return lines;
    }

    // Whether the viewer logged a line of exactly this text during this test.
    bool Logged(const std::string& text) const { return Count(text) > 0; }

    std::size_t Count(const std::string& text) const {
        std::size_t count = 0;
        for (const LogLine& line : LinesOfThisTest()) {
            count += line.text == text ? 1 : 0;
        }
        return count;
    }

    // The lines of this test as the log writes them, the numbers of the calls left out.
    std::vector<std::string> Transcript() const {
        std::vector<std::string> transcript;
        for (const LogLine& line : LinesOfThisTest()) {
            const std::optional<CallRecord> call = AsCall(line);
            transcript.push_back(call ? "call " + TranscriptText(*call) : line.text);
        }
        return transcript;
    }

    // The calls that reached the viewer during this test, each as "object Selector value...".
    std::vector<std::string> LoggedCalls() const {
        std::vector<std::string> calls;
        for (const LogLine& line : LinesOfThisTest()) {
            if (const std::optional<CallRecord> call = AsCall(line)) {
                calls.push_back(CallText(*call));
            }
        }
        return calls;
    }

    // How often the viewer received this call ("object Selector value...") during this test.
    std::size_t CallCount(const std::string& call) const {
        std::size_t count = 0;
        for (const std::string& received : LoggedCalls()) {
            count += received == call ? 1 : 0;
        }
        return count;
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
    // A call with its interface's name after the object's.
    static std::string TranscriptText(const CallRecord& call) {
        return call.object + " " + call.interfaceName + CallText(call).substr(call.object.size());
    }

    std::size_t m_firstLine = 0;
    inline static std::unique_ptr<HostExchange> s_host;
    inline static std::unique_ptr<ViewerProcess> s_viewer;
};

}  // namespace support
