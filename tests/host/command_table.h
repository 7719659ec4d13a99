#pragma once

// Tables of host commands run through the real road: each command is called on the facade on
// the host thread, between marks that the viewer's log shows, so that a case sees exactly
// the calls that the viewer received for it and the callbacks that the host got meanwhile.

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "road_fixture.h"
#include "support/launch_environment.h"
#include "support/report_line.h"

namespace host_test {

// The default scenario with a shape scene as the world's first.
constexpr const char* kWithShapeScene = R"(include default
object scene lmkapp::ShapeScene
answer world GetFirstShapeScene -> @scene
)";

// What the host calls; its result written as a report value, empty for none.
using FacadeCall = std::function<std::string(lmlib::QuarnManager&)>;

template <class Call>
FacadeCall Facade(Call call) {
    return [call](lmlib::QuarnManager& control) {
        if constexpr (std::is_void_v<decltype(call(control))>) {
            call(control);
            return std::string();
        } else {
            return support::ReportValue(call(control));
        }
    };
}

// One command of a table: the calls that the viewer must receive for it ("object selector
// value..." as the log writes them), its result, and the host callbacks that it brings.
struct CommandCase {
    std::string name;
    FacadeCall call;
    std::vector<std::string> viewerCalls;
    std::string result = {};
    std::vector<std::string> reports = {};
};

// What one command did: the viewer's calls, the result and the host's callbacks.
struct CommandEffects {
    std::vector<std::string> viewerCalls;
    std::string result;
    std::vector<std::string> reports;
};

class CommandTest : public RoadTest {
  protected:
    // A control of the host thread whose content the viewer of the environment has loaded; the
    // host's callbacks recorded so far are cleared.
    lmlib::QuarnManager* Connect(void* cookie, const support::LaunchEnvironment& viewer);
    // Runs the call on the host thread between two marks.
    CommandEffects Effects(lmlib::QuarnManager* control, const support::ViewerLog& log,
                           const FacadeCall& call);
    // Runs every case in turn and compares what it did with the case.
    void ExpectCommands(lmlib::QuarnManager* control, const support::ViewerLog& log,
                        const std::vector<CommandCase>& cases);
    // Stops the control and waits for its viewer to end.
    void Finish(lmlib::QuarnManager* control, const support::ViewerLog& log);

  private:
    // Index in the log's calls of the next mark, a two-way call with no effect of its own; the
    // marks are counted per viewer.
    std::size_t Mark(lmlib::QuarnManager* control, const support::ViewerLog& log);
    // Waits until the host thread has delivered every report it holds.
    void SettleReports();

    int m_marks = 0;
};

// The calls followed by one more.
std::vector<std::string> Followed(std::vector<std::string> calls, const std::string& last);

// The host callback line of the kind for the cookie and the values as the recorder writes them.
std::string Report(const std::string& kind, void* cookie, const std::string& values = "");

}  // namespace host_test
