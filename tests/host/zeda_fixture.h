#pragma once

// A control with its own stand-in viewer for the 2D engine manager's tests: the manager's
// operations run on the host thread, and the calls that reach the viewer's engine, its web
// interface and the embedded control's 2D methods are read from the viewer's log.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "road_fixture.h"
#include "session/zd_plugin_manager.h"
#include "support/launch_environment.h"

namespace host_test {

// The scenario lines that give the viewer a 2D engine: the embedded control's web interface is
// the plug-in interface "api", whose engine is "engine".
extern const char* const kEngineScenario;

class ZedaRoadTest : public RoadTest {
  protected:
    // Stops the control and waits for its viewer to end or crash.
    void TearDown() override;

    // Starts a control whose viewer plays scenario (after the default scenario) and waits for
    // its load to complete.
    ::testing::AssertionResult StartLoaded(const std::string& scenario);

    // Starts a control that is never handed a window, so that no viewer runs.
    void StartWithoutViewer();

    // Runs work with the control's 2D manager on the host thread and gives its result.
    template <class Work>
    auto Zd(Work work) {
        return m_host.Run([this, &work] { return work(*m_control->GetZdPluginManager()); });
    }

    // The 2D calls the viewer received since the last look, at least count of them (waiting for
    // them), each as "object Selector value...".
    std::vector<std::string> NextCalls(std::size_t count);
    // Whether the next 2D calls are the expected ones (waiting for as many).
    ::testing::AssertionResult NextCallsAre(const std::vector<std::string>& expected);

    const support::ViewerLog& Log() const { return m_viewer->Log(); }

    lmlib::QuarnManager* m_control = nullptr;

  private:
    std::vector<std::string> ZedaCalls() const;

    std::unique_ptr<support::LaunchEnvironment> m_viewer;
    std::size_t m_firstCall = 0;
    std::size_t m_seen = 0;
};

}  // namespace host_test
