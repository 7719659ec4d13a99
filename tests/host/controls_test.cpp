// Several controls: one actor per host thread, shared by that thread's controls, and the
// exchange kept up until the last control of the process stops.

#include <algorithm>
#include <regex>
#include <string>

#include <gmock/gmock.h>

#include "road_fixture.h"
#include "support/launch_environment.h"
#include "yom/exchange.h"
#include "yp/trace_capture.h"

namespace host_test {
namespace {

// The lines stay in trace order, which lets the tests tell creations from destructions by their
// index.
std::vector<std::string> ActorLines(const yp::TraceCapture& capture) {
    std::vector<std::string> lines;
    for (const auto& text : capture.Texts("quarnif", "Plugin")) {
        if (text.rfind("Create actor", 0) == 0 || text.rfind("Destroy actor", 0) == 0) {
            lines.push_back(text);
        }
    }
    return lines;
}

// The window ids that the viewers were started with.
std::vector<std::string> WindowIds(const support::ViewerLog& log) {
    std::vector<std::string> ids;
    for (const auto& line : log.Lines()) {
        if (line.kind == "start" && line.fields.size() > 1) {
            ids.push_back(support::Unquote(line.fields[1]));
        }
    }
    return ids;
}

// Reads the digits after the first underscore, so "a_12" gives 12. Without an underscore npos + 1
// wraps to 0 and the whole id is parsed; std::stoi throws if no number stands there.
int WindowNumber(const std::string& id) {
    return std::stoi(id.substr(id.find('_') + 1));
}

TEST_F(RoadTest, TwoControlsOfOneThreadShareOneActorAndCountTheirWindows) {
    support::LaunchEnvironment viewer;
    yp::ScopedTraceCapture trace("quarnif/Plugin:all");
    void* const first = reinterpret_cast<void*>(0x8101);
    void* const second = reinterpret_cast<void*>(0x8102);
    lmlib::QuarnManager* one = StartControl(first);
    lmlib::QuarnManager* two = StartControl(second);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    // Both controls are handed over before either load is awaited, so the two viewers start side
    // by side and their ids may be logged in either order.
    HandOver(one);
    HandOver(two);
    ASSERT_TRUE(LoadCompleted(first)) << LogText(viewer.Log());
    ASSERT_TRUE(LoadCompleted(second)) << LogText(viewer.Log());
    const auto ids = WindowIds(viewer.Log());
    ASSERT_EQ(ids.size(), 2u);
    // The overload for a list returns its pair by value, so the names do not refer to the
    // temporary numbers.
    const auto [low, high] = std::minmax({WindowNumber(ids[0]), WindowNumber(ids[1])});
    EXPECT_EQ(high, low + 1) << "the two viewers may start in either order";

    EXPECT_TRUE(Stop(one));
    EXPECT_TRUE(yom::Exchange::ExchangeIsActive()) << "the second control still runs";
    EXPECT_TRUE(Stop(two));
    EXPECT_FALSE(yom::Exchange::ExchangeIsActive());
    const auto actors = ActorLines(*trace);
    ASSERT_EQ(actors.size(), 2u) << "one actor, created once and destroyed at the last stop";
    EXPECT_TRUE(std::regex_match(actors[0], std::regex("Create actor QuarnIf_[0-9]+\n?")));
    EXPECT_EQ(actors[1].substr(0, 8), "Destroy ");
    // One shutdown call for each of the two viewers.
    EXPECT_TRUE(viewer.Log().WaitForCall("Shutdown__Il", kPatience, 2));
}

TEST_F(RoadTest, ControlsOfTwoThreadsHaveAnActorEach) {
    support::LaunchEnvironment viewer;
    yp::ScopedTraceCapture trace("quarnif/Plugin:all");
    support::LoopThread other;
    void* const mine = reinterpret_cast<void*>(0x8201);
    void* const theirs = reinterpret_cast<void*>(0x8202);
    lmlib::QuarnManager* one = StartControl(mine);
    // The control has to start on the other thread, because the actor belongs to the thread that
    // starts it; its window call and its stop run there too.
    lmlib::QuarnManager* two = other.Run([theirs] { return ctrlStarted(theirs, nullptr, false); });
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    HandOver(one);
    const HWND window = CreateHostWindow(other);
    other.Run([two, window] { two->OnWindowHandle(window, yu::Symbol("other")); });
    ASSERT_TRUE(LoadCompleted(mine)) << LogText(viewer.Log());
    ASSERT_TRUE(LoadCompleted(theirs)) << LogText(viewer.Log());

    // Both loads are complete by now, so both actors exist before the first one can be destroyed.
    EXPECT_TRUE(Stop(one));
    EXPECT_TRUE(yom::Exchange::ExchangeIsActive());
    EXPECT_TRUE(other.Run([two] { return ctrlStopped(two); }));
    EXPECT_FALSE(yom::Exchange::ExchangeIsActive());
    const auto actors = ActorLines(*trace);
    ASSERT_EQ(actors.size(), 4u);
    EXPECT_EQ(std::count_if(actors.begin(), actors.end(),
                            [](const std::string& line) { return line.rfind("Create", 0) == 0; }),
              2);
    // The first two lines are therefore the two creations, and comparing them compares the actors'
    // names.
    EXPECT_NE(actors[0], actors[1]) << "each thread's actor is named after its thread";
}

}  // namespace
}  // namespace host_test
