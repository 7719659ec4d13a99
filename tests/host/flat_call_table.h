#pragma once

// The flat C functions as tables run through the real road: each function is called with values
// of its own on a loaded control's host thread, between marks that the viewer's log shows, and
// what it did is compared with its row: the calls the viewer received for it (selector and
// values, as the log writes them), what the host got back and the host callbacks it brought. In
// an expected line a '*' stands for any run of characters (a temporary file's name, an
// observer's identity).

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "quarnif.h"
#include "road_fixture.h"
#include "support/launch_environment.h"

namespace host_test {

// A function called on a control: what it gave the host, as the viewer's log writes values ("-"
// for no result, "null" for a null text).
using FlatCall = std::function<std::string(ctrlHandle)>;

// A text result as the host reads it; the host's copy is released.
std::string Shown(char* text);
std::string Shown(ctrlBool flag);
std::string Shown(int number);
std::string Shown(long number);
std::string Shown(double number);
// A result the row has written itself.
inline std::string Shown(std::string text) {
    return text;
}

template <class Call>
FlatCall Flat(Call call) {
    return [call](ctrlHandle handle) {
        if constexpr (std::is_void_v<decltype(call(handle))>) {
            call(handle);
            return std::string("-");
        } else {
            return Shown(call(handle));
        }
    };
}

// One function of a table: the calls the viewer must receive ("object selector value..."), the
// result and the host callback lines that follow (without the cookie).
struct FlatCase {
    const char* function;
    FlatCall call;
    std::vector<std::string> viewerCalls;
    std::string result = "-";
    std::vector<std::string> reports = {};
};

// How the host hands a window to a control: ctrlWindowCreated or its second name.
using HandOverFunction = ctrlBool(QUARNIF_CALL*)(ctrlHandle, void*, const char*);

// Whether text matches pattern, in which '*' stands for any run of characters.
bool Like(const std::string& pattern, const std::string& text);

class FlatCallTest : public RoadTest {
  protected:
    // Stops the control and waits for its viewer to end.
    void TearDown() override;

    // Starts a control with the named parameters on a viewer that can answer every function of
    // the tables, hands it a new window of the host thread through handOver, under the name,
    // and waits until the load is complete; the control, or null.
    ctrlHandle Connect(void* cookie, HandOverFunction handOver, const char* windowName,
                       const Params& params = {});
    // Runs each case in turn and compares what it did with its row.
    void ExpectCalls(const std::vector<FlatCase>& cases);

    const support::ViewerLog& Log() const { return m_viewer->Log(); }
    // The host callback line for the kind and values of the control's cookie.
    std::string ReportOf(const std::string& kindAndValues) const;

    ctrlHandle m_control = nullptr;

  private:
    // The index in the log's calls of the next mark: a two-way call on the embedded control
    // that no function of the tables makes.
    std::size_t Mark();

    std::unique_ptr<support::LaunchEnvironment> m_viewer;
    void* m_cookie = nullptr;
    int m_marks = 0;
};

}  // namespace host_test
