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
#include "support/c_value.h"
#include "support/launch_environment.h"

namespace host_test {

// A function called on a control: what it gave the host, as the viewer's log writes values ("-"
// for no result, "null" for a null text).
using FlatCall = std::function<std::string(ctrlHandle)>;

// The call as a FlatCall; a result text the row has written itself stays as it is.
template <class Call>
FlatCall Flat(Call call) {
    return [call](ctrlHandle handle) {
        using Result = decltype(call(handle));
        if constexpr (std::is_void_v<Result>) {
            call(handle);
            return std::string("-");
        } else if constexpr (std::is_same_v<Result, char*>) {
            return support::HostCopy(call(handle));
        } else if constexpr (std::is_same_v<Result, std::string>) {
            return call(handle);
        } else {
            return support::CValue(call(handle));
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
