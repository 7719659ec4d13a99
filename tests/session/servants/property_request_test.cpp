// Property results: the viewer sends a start, the results and an end to the request servant,
// which hands them to its receiver only after the end, one per turn of this process's queue.

#include <chrono>
#include <string>
#include <vector>

#include "counting_token.h"
#include "lmkapp/embedded_control.h"
#include "lmkapp/plugin_api.h"
#include "report_link.h"
#include "session/recording_plugin_actions.h"
#include "session/servants/callback_servants.h"
#include "support/viewer_suite.h"

namespace servants_test {
namespace {

const std::vector<std::string> kResults = {
    "OnStartRequestProperties 5", R"(OnRequestProperties "a" 5)",
    R"(OnRequestProperties "b c" 4294967295)", R"(OnRequestProperties "" 5)",
    "OnEndRequestProperties 6"};

class PropertyRequestTest : public support::ViewerSuite<PropertyRequestTest> {
  public:
    // "results" sends its results after answering, completes the token, and sends the end a
    // moment later, followed by a second completion of the token.
    static std::string Scenario() {
        return support::ObjectBlock(
                   {{"tokens", "lmkapp::EmbeddedControl"}, {"results", "lmkapp::PluginAPI"}}) +
               R"(on tokens FileNew
    keep token $0
end
on results GetAllPropertyValues
    wait 0
    call $3 StartPropertyResult 5
    call $3 PropertyResult "a" 5
    call $3 PropertyResult "b c" -1
    call $3 PropertyResult "" 5
    call token OnComplete 0
    wait 200
    call $3 EndPropertyResult 6
    call token OnComplete 0
end
)";
    }

  protected:
    // Runs one turn of this process's queue at a time until done() holds.
    template <class Done>
    static bool TurnUntil(Done done) {
        return ServeUntil(done, 0, 4 * kTimeoutMs);
    }

    static void Turns(int turns) {
        for (int turn = 0; turn < turns; ++turn) {
            Host().Serve(0);
        }
    }

    // Gives the viewer a new token, then asks the API for property values with the request.
    yu::SmartPtr<CountingToken> Request(const char* api,
                                        const yu::SmartPtr<lmkapp::PropertyRequestImpl>& request) {
        const yu::SmartPtr<CountingToken> token(new CountingToken());
        Manage(*token);
        Manage(*request);
        const auto tokens = Published<lmkapp::EmbeddedControl>("tokens");
        const auto properties = Published<lmkapp::PluginAPI>(api);
        EXPECT_TRUE(tokens && properties);
        if (tokens && properties) {
            tokens->FileNew(token);
            properties->GetAllPropertyValues({"Name", "Mass"}, 3, true, request);
        }
        return token;
    }
};

TEST_F(PropertyRequestTest, TheResultsReachTheReceiverAfterTheEndOnePerTurn) {
    RecordingLmPluginActions recorder;
    ReportLink link(recorder);
    const yu::SmartPtr<lmkapp::PropertyRequestImpl> request(new lmkapp::PropertyRequestImpl());
    request->SetOwner(link.Owner());

    const auto token = Request("results", request);

    ASSERT_TRUE(TurnUntil([&] { return token->completions >= 1; }));
    EXPECT_TRUE(recorder.Lines().empty()) << "nothing reaches the receiver before the end";
    ASSERT_TRUE(TurnUntil([&] { return !recorder.Lines().empty(); }));
    for (std::size_t delivered = 2; delivered <= kResults.size(); ++delivered) {
        Host().Serve(0);
        EXPECT_EQ(recorder.Lines().size(), delivered) << "one record per turn";
    }
    Turns(3);
    EXPECT_EQ(recorder.Lines(), kResults);
}

TEST_F(PropertyRequestTest, WithoutAReceiverTheRequestKeepsItsQueueAndArmsNothing) {
    const yu::SmartPtr<lmkapp::PropertyRequestImpl> request(new lmkapp::PropertyRequestImpl());

    const auto token = Request("results", request);
    // The second completion follows the end.
    ASSERT_TRUE(TurnUntil([&] { return token->completions >= 2; }));
    Turns(3);

    RecordingLmPluginActions recorder;
    ReportLink link(recorder);
    request->SetOwner(link.Owner());
    Turns(3);
    EXPECT_TRUE(recorder.Lines().empty()) << "no time-out is left armed";

    // What the request kept is all delivered once a time-out comes with a receiver there.
    request->HandleTimeoutEvent(0);
    ASSERT_TRUE(TurnUntil([&] { return recorder.Lines().size() >= kResults.size(); }));
    Turns(3);
    EXPECT_EQ(recorder.Lines(), kResults);
}

// The manager cuts the link at its end for good: a request that has had its end can deliver
// nothing any more and must not keep itself alive. The calls come as the dispatch makes them,
// to a request that never travelled, so that only this test, the root and the request itself
// hold it.
TEST_F(PropertyRequestTest, ARequestWhoseEndComesAfterTheManagersEndLetsGoOfItself) {
    struct Case {
        const char* what;
        bool cut;
        std::vector<std::string> reports;
    };
    const Case cases[] = {
        {"receiver there", false, {"OnStartRequestProperties 1", "OnEndRequestProperties 1"}},
        {"link cut by the manager", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingLmPluginActions recorder;
        ReportLink link(recorder);
        const yu::SmartPtr<lmkapp::PropertyRequestImpl> request(new lmkapp::PropertyRequestImpl());
        request->SetOwner(link.Owner());
        Manage(*request);
        const auto held = request->GetReferenceCount();

        request->StartPropertyResult(1);
        if (c.cut) {
            link.Cut();
        }
        request->EndPropertyResult(1);
        Turns(5);

        EXPECT_EQ(recorder.Lines(), c.reports);
        EXPECT_EQ(request->GetReferenceCount(), held - 1) << "its own reference is gone";
    }
}

}  // namespace
}  // namespace servants_test
