// Tree observers through the real road: registered with the web-API module under the host's
// request id, reporting with it, and never left registered out of the host's reach.

#include <gmock/gmock.h>

#include "command_road.h"

namespace host_test {
namespace {

using ::testing::ElementsAre;

// Each registered observer maps the tree once; an unregistered one says so one last time.
constexpr const char* kTreeViewer = R"(
on webapi RegisterTreeObserver
    call $0 OnTreeMappingBegin
    call $0 OnTreeMapping "root/a"
    call $0 OnTreeMappingEnd
end
on webapi UnRegisterTreeObserver
    call $0 OnTreeUpdate "unregistered"
end
)";

constexpr const char* kRegister =
    "webapi RegisterTreeObserver__IRwebapi::TreeObserver <webapi::TreeObserver>";
constexpr const char* kUnregister =
    "webapi UnRegisterTreeObserver__IRwebapi::TreeObserver <webapi::TreeObserver>";

void Register(lmlib::QuarnManager& control, unsigned int id) {
    control.RegisterTreeObserver(id);
}

void Unregister(lmlib::QuarnManager& control, unsigned int id) {
    control.UnRegisterTreeObserver(id);
}

TEST_F(CommandRoad, ATreeObserverReportsTheMappingWithItsRequestId) {
    ASSERT_TRUE(Open(kTreeViewer));
    Command([](lmlib::QuarnManager& control) { Register(control, 5); });
    ASSERT_TRUE(WaitForReport("TreeMappingMarker 0 5")) << LogText(Log());
    EXPECT_THAT(Reports(), ElementsAre("TreeMappingMarker 1 5", "TreeMapping \"root/a\" 5",
                                       "TreeMappingMarker 0 5"));
    EXPECT_THAT(NewCalls(), ElementsAre(kRegister));

    Command([](lmlib::QuarnManager& control) { Unregister(control, 5); });
    EXPECT_TRUE(WaitForReport("TreeUpdate \"unregistered\" 5"));
    EXPECT_THAT(NewCalls(), ElementsAre(kUnregister));
}

TEST_F(CommandRoad, ARegistrationUnderAnIdInUseReplacesTheObserverRegisteredThere) {
    ASSERT_TRUE(Open(kTreeViewer));
    Command([](lmlib::QuarnManager& control) { Register(control, 5); });
    Command([](lmlib::QuarnManager& control) { Register(control, 5); });
    EXPECT_THAT(NewCalls(), ElementsAre(kRegister, kUnregister, kRegister));
    ASSERT_TRUE(WaitForReport("TreeMappingMarker 0 5", 2));
    EXPECT_TRUE(WaitForReport("TreeUpdate \"unregistered\" 5"))
        << "the first observer is unregistered";

    Command([](lmlib::QuarnManager& control) { Unregister(control, 5); });
    EXPECT_THAT(NewCalls(), ElementsAre(kUnregister));
    EXPECT_TRUE(WaitForReport("TreeUpdate \"unregistered\" 5", 2))
        << "the second observer is unregistered too: none is left registered";

    Command([](lmlib::QuarnManager& control) {
        Unregister(control, 5);
        Unregister(control, 6);
    });
    EXPECT_THAT(NewCalls(), ElementsAre()) << "ids without a registered observer";
    Command([](lmlib::QuarnManager& control) { Register(control, 5); });
    EXPECT_THAT(NewCalls(), ElementsAre(kRegister));
}

TEST_F(CommandRoad, ObserversOfTwoIdsReportEachWithItsOwn) {
    ASSERT_TRUE(Open(kTreeViewer));
    Command([](lmlib::QuarnManager& control) {
        Register(control, 1);
        Register(control, 2);
    });
    EXPECT_TRUE(WaitForReport("TreeMappingMarker 0 1"));
    EXPECT_TRUE(WaitForReport("TreeMappingMarker 0 2"));
    Command([](lmlib::QuarnManager& control) { Unregister(control, 2); });
    EXPECT_TRUE(WaitForReport("TreeUpdate \"unregistered\" 2"));
    EXPECT_THAT(NewCalls(), ElementsAre(kRegister, kRegister, kUnregister));
}

}  // namespace
}  // namespace host_test
