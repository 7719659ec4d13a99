// Reports of a sequence that ends while the host is inside a two-way command reach the host
// after that command has returned, from the next turns of its thread, never inside it.

#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "command_table.h"

namespace host_test {
namespace {

void* const kCookie = reinterpret_cast<void*>(0x5181);

// The viewer ends a sequence in the first of the two two-way calls of a command: a wait that ran
// time-outs would report it in the second.
struct DeferredCase {
    const char* name;
    const char* scenario;
    // Begins the sequence, or calls for the object that will report it.
    FacadeCall setup;
    FacadeCall command;
    std::vector<std::string> reports;
};

void PrintTo(const DeferredCase& deferred, std::ostream* out) {
    *out << deferred.name;
}

class DeferredReportTest : public CommandTest,
                           public ::testing::WithParamInterface<DeferredCase> {};

TEST_P(DeferredReportTest, ReachesTheHostAfterTheCommandInWhichItEnded) {
    const DeferredCase& deferred = GetParam();
    support::LaunchEnvironment viewer(deferred.scenario);
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);
    EXPECT_THAT(Effects(control, viewer.Log(), deferred.setup).reports, ::testing::ElementsAre());
    HostCallbacks::Clear();

    // On the host thread, which makes every callback: none may come before the command returns.
    const std::size_t inside = m_host.Run([&] {
        deferred.command(*control);
        return HostCallbacks::Lines().size();
    });
    EXPECT_EQ(inside, 0u) << "reports inside the command";
    ASSERT_TRUE(HostCallbacks::WaitFor(deferred.reports.back(), kPatience));
    EXPECT_THAT(HostCallbacks::Lines(), ::testing::ElementsAreArray(deferred.reports));
    Finish(control, viewer.Log());
}

std::string Reported(const std::string& kind, const std::string& values = "") {
    return Report(kind, kCookie, values);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, DeferredReportTest,
    ::testing::Values(
        DeferredCase{"OrientationList",
                     R"(include default
object orientations lmkapp::Orientations
answer world GetOrientations -> @orientations
answer world GetActiveView -> null
on orientations RegisterObserver
    observe list $0 $1
    notify list Char 1
    notify list Char 3 String "Top" Int32 0
end
on world GetActiveView
    notify list Char 2
end
)",
                     Facade([](auto& c) { return c.ObserveOrientations(true); }),
                     Facade([](auto& c) {
                         return c.ApplyOrientation(yu::Symbol("Top"), yu::Symbol("CAD"));
                     }),
                     {Reported("BeginOrientation"), Reported("AddOrientation", "\"Top\" \"DEF\""),
                      Reported("EndOrientation")}},
        DeferredCase{"TreeUpdate",
                     R"(include default
on webapi UnRegisterTreeObserver
    call $0 OnTreeUpdateBegin
    call $0 OnTreeUpdate "gone"
    call $0 OnTreeUpdateEnd
end
)",
                     Facade([](auto& c) { c.RegisterTreeObserver(7); }),
                     Facade([](auto& c) { c.RegisterTreeObserver(7); }),
                     {Reported("TreeUpdateMarker", "1 7"), Reported("TreeUpdate", "\"gone\" 7"),
                      Reported("TreeUpdateMarker", "0 7")}}),
    [](const ::testing::TestParamInfo<DeferredCase>& param) { return param.param.name; });

}  // namespace
}  // namespace host_test
