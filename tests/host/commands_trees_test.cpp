// Tree observers through the real road: registered with the web-API module under the host's
// request id, reporting with it, and never left registered out of the host's reach.

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "command_table.h"

namespace host_test {
namespace {

// Stands in each expected report beside the request id: the cookie names the control, the id the
// observer, and a report needs both to be matched.
void* const kCookie = reinterpret_cast<void*>(0x5111);

// Each registered observer maps the tree once; an unregistered one says so one last time.
constexpr const char* kTreeViewer = R"(include default
on webapi RegisterTreeObserver
    call $0 OnTreeMappingBegin
    call $0 OnTreeMapping "root/a"
    call $0 OnTreeMappingEnd
end
on webapi UnRegisterTreeObserver
    call $0 OnTreeUpdateBegin
    call $0 OnTreeUpdate "unregistered"
    call $0 OnTreeUpdateEnd
end
)";

// The log shows an observer by its type alone, so this line and kUnregister fit whichever observer
// is meant; the request id in the reports is what tells them apart.
constexpr const char* kRegister =
    "webapi RegisterTreeObserver__IRwebapi::TreeObserver <webapi::TreeObserver>";
constexpr const char* kUnregister =
    "webapi UnRegisterTreeObserver__IRwebapi::TreeObserver <webapi::TreeObserver>";

// The id is captured by value because the returned call runs after this function has ended.
FacadeCall Register(unsigned int id) {
    return Facade([id](auto& c) { c.RegisterTreeObserver(id); });
}

FacadeCall Unregister(unsigned int id) {
    return Facade([id](auto& c) { c.UnRegisterTreeObserver(id); });
}

// The reports of one observer's mapping.
std::vector<std::string> Mapping(unsigned int id) {
    // A marker carries 1 at the beginning and 0 at the end, and the id comes last in each report:
    // for id 5 the first marker's values are "1 5".
    const std::string number = std::to_string(id);
    return {Report("TreeMappingMarker", kCookie, "1 " + number),
            Report("TreeMapping", kCookie, "\"root/a\" " + number),
            Report("TreeMappingMarker", kCookie, "0 " + number)};
}

std::vector<std::string> Unregistered(unsigned int id) {
    const std::string number = std::to_string(id);
    return {Report("TreeUpdateMarker", kCookie, "1 " + number),
            Report("TreeUpdate", kCookie, "\"unregistered\" " + number),
            Report("TreeUpdateMarker", kCookie, "0 " + number)};
}

// The reports whose kind begins with prefix, in their order.
std::vector<std::string> OfKind(const std::vector<std::string>& reports, const char* prefix) {
    std::vector<std::string> kept;
    std::copy_if(reports.begin(), reports.end(), std::back_inserter(kept),
                 [prefix](const std::string& report) { return report.rfind(prefix, 0) == 0; });
    return kept;
}

TEST_F(CommandTest, TreeObserversReportWithTheirRequestIdsAndAreUnregisteredByThem) {
    support::LaunchEnvironment viewer(kTreeViewer);
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);
    // The rows share one control and build on each other. Once 6 is unregistered, a second attempt
    // sends nothing, just as for 9, which was never registered; registering 6 anew then needs no
    // unregistration first, since its id is free again. Observer 5 stays registered throughout.
    ExpectCommands(control, viewer.Log(),
                   {
                       {"register 5", Register(5), {kRegister}, "", Mapping(5)},
                       {"register 6", Register(6), {kRegister}, "", Mapping(6)},
                       {"unregister 6", Unregister(6), {kUnregister}, "", Unregistered(6)},
                       {"unregister 6 again", Unregister(6), {}},
                       {"an id never registered", Unregister(9), {}},
                       {"register 6 anew", Register(6), {kRegister}, "", Mapping(6)},
                   });
    Finish(control, viewer.Log());
}

TEST_F(CommandTest, ARegistrationUnderAnIdInUseReplacesTheObserverRegisteredThere) {
    support::LaunchEnvironment viewer(kTreeViewer);
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);
    ExpectCommands(control, viewer.Log(),
                   {{"the first", Register(5), {kRegister}, "", Mapping(5)}});
    // Each observer reports in turns of its own, so the two lists may interleave; each keeps its
    // order.
    const CommandEffects replaced = Effects(control, viewer.Log(), Register(5));
    EXPECT_THAT(replaced.viewerCalls, ::testing::ElementsAre(kUnregister, kRegister));
    EXPECT_EQ(replaced.reports.size(), 6u);
    EXPECT_EQ(OfKind(replaced.reports, "TreeUpdate"), Unregistered(5)) << "the first unregistered";
    EXPECT_EQ(OfKind(replaced.reports, "TreeMapping"), Mapping(5)) << "the second's mapping";
    ExpectCommands(control, viewer.Log(),
                   {
                       {"the second is unregistered too: none is left registered",
                        Unregister(5),
                        {kUnregister},
                        "",
                        Unregistered(5)},
                   });
    Finish(control, viewer.Log());
}

}  // namespace
}  // namespace host_test
