#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/host_exchange.h"
#include "support/stand_in_objects.h"
#include "support/viewer_process.h"

namespace viewer {

// This test process as the host of one stand-in viewer started directly.
class ViewerTest : public ::testing::Test {
  protected:
    // Generous: a viewer starts slowly under an emulator.
    static constexpr int kTimeoutMs = 30000;

    void Start(const std::string& scenario, const std::vector<std::string>& switches = {}) {
        support::ViewerStart start;
        start.windowId = kWindowId;
        start.scenario = scenario;
        start.switches = switches;
        m_viewer = std::make_unique<support::ViewerProcess>(start);
    }

    // The object that the viewer published under its interface's name and name; null when it
    // does not appear in time or the viewer ends first.
    template <class Interface>
    yu::SmartPtr<Interface> Published(const std::string& name) {
        return support::Published<Interface>(m_host, *m_viewer, name, kTimeoutMs);
    }

    // Each call that the viewer logged, as "Selector value...".
    std::vector<std::string> LoggedCalls() const {
        std::vector<std::string> calls;
        for (const support::CallRecord& call : m_viewer->Log().Calls()) {
            std::string text = call.selector;
            for (const std::string& argument : call.arguments) {
                text += " " + argument;
            }
            calls.push_back(text);
        }
        return calls;
    }

    const support::ViewerLog& Log() const { return m_viewer->Log(); }

    static constexpr const char* kWindowId = "00C0FFEE_3";
    support::HostExchange m_host;
    std::unique_ptr<support::ViewerProcess> m_viewer;
};

}  // namespace viewer
