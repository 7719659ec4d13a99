// Viewers that flood a servant or an observer with more notices than its bound lets wait: the
// receiver gets the sequence's begin, the notices kept and its end, and one failure trace says
// how many notices were kept and how many dropped.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "lmkapp/orientations.h"
#include "lmkapp/plugin_api.h"
#include "report_link.h"
#include "session/recording_plugin_actions.h"
#include "session/servants/callback_servants.h"
#include "session/servants/observers.h"
#include "support/viewer_suite.h"
#include "webapi/web_api_module.h"
#include "yp/trace_capture.h"

namespace servants_test {
namespace {

// The bounds are read from the servants' own classes, so the floods and the expected counts follow
// when a bound changes. The viewables case uses kReportLimit too, although that constant is taken
// from the tree observer's reports, so the test relies on both sharing one bound.
constexpr std::size_t kPropertyLimit = lmkapp::PropertyRequestImpl::kQueueLimit;
constexpr std::size_t kReportLimit = session::DeferredReports<webapi::TreeObserverImpl>::kLimit;
constexpr std::size_t kOrientationLimit = lmplugin::OrientationObserver::kEntryLimit;
// Each flood sends this many items more than its bound, which the begin shares with them.
constexpr std::size_t kBeyond = 4;

// Gives the repeat count as text to splice into the scenario: a bound of 10 gives "14".
std::string Items(std::size_t limit) {
    return std::to_string(limit + kBeyond);
}

// Scenario() is the viewer's half and the Start factories below are this process's half. They meet
// through the object names, so a name changed in one must be changed in the other.
class FloodTest : public support::ViewerSuite<FloodTest> {
  public:
    // Each object floods the servant or observer it is given, once it has answered.
    static std::string Scenario() {
        // $n is the n-th argument of the handled call, counted from 0, so $3 in the first handler
        // is the request servant. Mapping and update are separate objects because both answer
        // RegisterTreeObserver, and the object called decides which flood comes. The orientation
        // observer is notified rather than called: Char 1 opens the list, Char 3 adds an entry and
        // Char 2 closes it.
        return support::ObjectBlock({{"properties", "lmkapp::PluginAPI"},
                                     {"mapping", "webapi::WebApiModule"},
                                     {"update", "webapi::WebApiModule"},
                                     {"viewables", "webapi::WebApiModule"},
                                     {"orientations", "lmkapp::Orientations"}}) +
               "on properties GetAllPropertyValues\n"
               "    wait 0\n"
               "    call $3 StartPropertyResult 1\n"
               "    repeat " +
               Items(kPropertyLimit) +
               " call $3 PropertyResult \"r\" 1\n"
               "    call $3 EndPropertyResult 1\n"
               "end\n"
               "on mapping RegisterTreeObserver\n"
               "    wait 0\n"
               "    call $0 OnTreeMappingBegin\n"
               "    repeat " +
               Items(kReportLimit) +
               " call $0 OnTreeMapping \"m\"\n"
               "    call $0 OnTreeMappingEnd\n"
               "end\n"
               "on update RegisterTreeObserver\n"
               "    wait 0\n"
               "    call $0 OnTreeUpdateBegin\n"
               "    repeat " +
               Items(kReportLimit) +
               " call $0 OnTreeUpdate \"u\"\n"
               "    call $0 OnTreeUpdateEnd\n"
               "end\n"
               "on viewables GetViewables\n"
               "    wait 0\n"
               "    call $0 StartViewablesResult $1\n"
               "    repeat " +
               Items(kReportLimit) +
               " call $0 ViewablesResult \"v\" $1\n"
               "    call $0 EndViewablesResult $1\n"
               "end\n"
               "on orientations RegisterObserver\n"
               "    observe list $0 $1\n"
               "    wait 0\n"
               "    notify list Char 1\n"
               "    repeat " +
               Items(kOrientationLimit) +
               " notify list Char 3 String \"o\" Int32 0\n"
               "    notify list Char 2\n"
               "end\n";
    }

  protected:
    // A new servant or observer reporting to the link, managed and handed to the viewer's
    // flooding object; the test holds it until its reports are in.
    using Start = std::function<yu::SmartPtr<yu::RefCounted>(const ReportLink&)>;

    // Manages the servant and hands it to the viewer's object through hand(object, servant).
    template <class Interface, class Servant, class Hand>
    static yu::SmartPtr<yu::RefCounted> Handed(const yu::SmartPtr<Servant>& servant,
                                               const char* object, Hand hand) {
        // Managed before the hand-over, since hand may pass on the servant's identity instead of a
        // pointer, as Orientations() does.
        Manage(*servant);
        const auto target = Published<Interface>(object);
        // An ASSERT cannot be used in a function that returns a value. If the object is missing,
        // the hand-over is skipped and the test's wait for the end fails later.
        EXPECT_TRUE(target) << object;
        if (target) {
            hand(*target, servant);
        }
        // Returned as the common base, so that one Start type covers servants of unrelated
        // classes.
        return yu::SmartPtr<yu::RefCounted>(servant.get());
    }

    static Start PropertyResults() {
        return [](const ReportLink& link) {
            const yu::SmartPtr<lmkapp::PropertyRequestImpl> request(
                new lmkapp::PropertyRequestImpl());
            // The owner is set before the viewer is called: a request without a receiver keeps its
            // queue and arms no time-out.
            request->SetOwner(link.Owner());
            return Handed<lmkapp::PluginAPI>(request, "properties", [](auto& api, auto& servant) {
                // The id 1 in the expected reports is the one the scenario writes into its result
                // calls; the handler uses none of these arguments but the servant.
                api.GetAllPropertyValues({"Name"}, 1, true, servant);
            });
        };
    }

    static Start TreeObserver(const char* module) {
        return [module](const ReportLink& link) {
            const yu::SmartPtr<webapi::TreeObserverImpl> observer(new webapi::TreeObserverImpl());
            observer->SetOwner(link.Owner());
            // The scenario's tree calls carry no id, so the 7 in the expected reports and traces
            // comes from here.
            observer->SetRequestId(7);
            return Handed<webapi::WebApiModule>(observer, module, [](auto& webapi, auto& servant) {
                webapi.RegisterTreeObserver(servant);
            });
        };
    }

    static Start Viewables() {
        return [](const ReportLink& link) {
            const yu::SmartPtr<webapi::ViewablesRequestImpl> request(
                new webapi::ViewablesRequestImpl());
            request->SetOwner(link.Owner());
            // The 3 travels to the viewer and comes back: the scenario passes it as $1 in each
            // result call.
            return Handed<webapi::WebApiModule>(
                request, "viewables",
                [](auto& webapi, auto& servant) { webapi.GetViewables(servant, 3); });
        };
    }

    static Start Orientations() {
        return [](const ReportLink& link) {
            const yu::SmartPtr<lmplugin::OrientationObserver> observer(
                new lmplugin::OrientationObserver(link.Owner()));
            // Registration takes the observer's identity as two integers instead of the servant
            // itself; the scenario builds its notification target "list" from that pair.
            return Handed<lmkapp::Orientations>(observer, "orientations",
                                                [](auto& orientations, auto& servant) {
                                                    std::int32_t first = 0;
                                                    std::int32_t second = 0;
                                                    servant->GetIdentity(first, second);
                                                    orientations.RegisterObserver(first, second);
                                                });
        };
    }
};

// Worked through for a bound of 10: the viewer sends a begin, 14 items and an end. The begin and 9
// items fill the queue, 5 items are dropped, and the end is still let in. So 11 notices are kept,
// which is the bound plus 1, and the dropped count is kBeyond + 1 whatever the bound.
TEST_F(FloodTest, TheReceiverGetsTheBeginTheNoticesKeptAndTheEndAndOneTraceTellsTheCut) {
    const struct {
        const char* what;
        Start start;
        std::size_t limit;
        std::string begin;
        std::string item;
        std::string end;
        std::string trace;
    } cases[] = {
        {"property results", PropertyResults(), kPropertyLimit, "OnStartRequestProperties 1",
         R"(OnRequestProperties "r" 1)", "OnEndRequestProperties 1",
         "Property results of request 1 cut by its bound: " + std::to_string(kPropertyLimit + 1) +
             " notices kept, 5 dropped"},
        {"a tree mapping", TreeObserver("mapping"), kReportLimit, "OnTreeMappingBegin 7",
         R"(OnTreeMapping "m" 7)", "OnTreeMappingEnd 7",
         "Tree mapping of request 7 cut by its bound: " + std::to_string(kReportLimit + 1) +
             " notices kept, 5 dropped"},
        {"a tree update", TreeObserver("update"), kReportLimit, "OnTreeUpdateBegin 7",
         R"(OnTreeUpdate "u" 7)", "OnTreeUpdateEnd 7",
         "Tree update of request 7 cut by its bound: " + std::to_string(kReportLimit + 1) +
             " notices kept, 5 dropped"},
        {"viewables", Viewables(), kReportLimit, "OnStartViewables 3", R"(OnViewables "v" 3)",
         "OnEndViewables 3",
         "Viewables of request 3 cut by its bound: " + std::to_string(kReportLimit + 1) +
             " notices kept, 5 dropped"},
        {"an orientation list", Orientations(), kOrientationLimit, "OnBeginOrientation",
         R"(OnAddOrientation "o" "DEF")", "OnEndOrientation",
         "Orientation list cut by its bound: " + std::to_string(kOrientationLimit + 1) +
             " notices kept, 5 dropped"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture, recorder and link for each case keep one flood's reports and trace out of
        // the next one's checks. The servant is declared last and so its reference is released
        // first, before the link and the recorder go.
        yp::ScopedTraceCapture trace("lmplugin/LmPluginManager:3");
        RecordingLmPluginActions recorder;
        ReportLink link(recorder);
        const auto flooded = c.start(link);

        // Held by reference, because the wait below must see the lines grow.
        const std::vector<std::string>& lines = recorder.Lines();
        // Waits for the end report and not for a number of lines, so that a wrong number shows in
        // the checks below. The empty test comes first because back() needs an element.
        ASSERT_TRUE(
            ServeUntil([&] { return !lines.empty() && lines.back() == c.end; }, 0, 4 * kTimeoutMs));
        // A few more turns, so that a report delivered after the end would be caught by the size
        // check.
        for (int turn = 0; turn < 3; ++turn) {
            Host().Serve(0);
        }
        ASSERT_EQ(lines.size(), c.limit + 1) << "the begin and the items the bound let wait";
        EXPECT_EQ(lines.front(), c.begin);
        // With the size, the first line and the last line checked as well, this count means that
        // every line in between is the expected item.
        EXPECT_EQ(static_cast<std::size_t>(std::count(lines.begin(), lines.end(), c.item)),
                  c.limit - 1);
        EXPECT_EQ(lines.back(), c.end);
        // Compares the whole list, so a second trace fails the case just as a missing one does.
        EXPECT_EQ(trace->Texts("lmplugin", "LmPluginManager"), std::vector<std::string>{c.trace});
    }
}

}  // namespace
}  // namespace servants_test
