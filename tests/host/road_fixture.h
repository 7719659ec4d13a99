#pragma once

// The host's side of the real road: a host thread that starts controls through the library's C
// functions, hands them a window and waits for their callbacks, while the library launches the
// stand-in viewer from the test installation.

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "host/facade/quarn_manager.h"
#include "host_callbacks.h"
#include "host_window.h"
#include "quarnif.h"
#include "support/viewer_log.h"

namespace host_test {

using Params = std::vector<std::pair<std::string, std::string>>;

// Long enough for a viewer started under wine.
constexpr std::chrono::milliseconds kPatience{30000};

class RoadTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { HostCallbacks::Install(); }
    void SetUp() override { HostCallbacks::Clear(); }

    // A control of the host thread with its named parameters set.
    lmlib::QuarnManager* StartControl(void* cookie, const Params& params = {});
    // Hands a new window of the host thread to the control; the window.
    HWND HandOver(lmlib::QuarnManager* control, HWND window = nullptr);
    bool Stop(lmlib::QuarnManager* control);
    // Whether the control's load-complete callback came (waiting for it).
    static bool LoadCompleted(void* cookie);
    // Waits until the viewer of the log has ended.
    static bool ViewerEnded(const support::ViewerLog& log);
    // Waits until nothing is left at path.
    static bool Disappears(const std::string& path);
    // Lets the host thread serve its message loop for that long, as a timer of the host thread
    // measures it: the wait ends when that timer has fired. False when it did not fire.
    bool ServeFor(std::chrono::milliseconds duration);

    support::LoopThread m_host;
};

// A host callback line as the recording host writes it: the kind, the cookie, then the values
// ("SelectInstance \"a\"" gives "SelectInstance 20817 \"a\"").
std::string HostLine(void* cookie, const std::string& kindAndValues);

// The whole log, for failure messages.
std::string LogText(const support::ViewerLog& log);

// The selectors of the calls that the viewer received, in order.
std::vector<std::string> CalledSelectors(const support::ViewerLog& log);

}  // namespace host_test
