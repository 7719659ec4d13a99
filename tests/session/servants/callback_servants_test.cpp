// The servants through which the viewer answers requests of the plug-in manager: tree
// observers, viewables requests, visitors and annotation-save events, each given to the
// stand-in viewer as a handle and called back by it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "counting_token.h"
#include "lmkapp/async_event.h"
#include "lmkapp/component_node.h"
#include "lmkapp/embedded_control.h"
#include "lmkapp/embedded_event.h"
#include "lmkapp/structure.h"
#include "lmkapp/world.h"
#include "remoting/servant.h"
#include "report_link.h"
#include "session/recording_plugin_actions.h"
#include "session/servants/callback_servants.h"
#include "support/viewer_suite.h"
#include "webapi/web_api_module.h"
#include "yom/error.h"

namespace servants_test {
namespace {

// The names of visited objects, in visiting order; "null" for a null reference.
template <class Visited>
std::vector<std::string> Names(const std::vector<yu::SmartPtr<Visited>>& items) {
    std::vector<std::string> names;
    for (const auto& item : items) {
        names.push_back(item ? item->GetName().str() : "null");
    }
    return names;
}

// How a servant's receiver is set up: given, never given, or given and cut by the manager.
enum class Receiver { Given, None, Cut };

class CallbackServantsTest : public support::ViewerSuite<CallbackServantsTest> {
  public:
    // Every scene but the visits ends by completing the token last given to "tokens".
    static std::string Scenario() {
        return support::ObjectBlock({
                   {"tokens", "lmkapp::EmbeddedControl"},
                   {"webapi", "webapi::WebApiModule"},
                   {"structure", "lmkapp::Structure"},
                   {"node", "lmkapp::ComponentNode"},
                   {"world", "lmkapp::World"},
                   {"sizes", "lmkapp::PropertyGroupInfo", support::Publish::Never},
                   {"colours", "lmkapp::PropertyGroupInfo", support::Publish::Never},
                   {"exploded", "lmkapp::ViewStateSource", support::Publish::Never},
                   {"custom", "lmkapp::ViewStateSource", support::Publish::Never},
                   {"entry", "lmkapp::AnnoSetTableEntry", support::Publish::Never},
                   {"done", "lmkapp::AsyncEvent", support::Publish::Never},
               }) +
               R"(answer sizes GetName -> "Sizes"
answer colours GetName -> "Colours"
answer exploded GetName -> "Exploded"
answer custom GetName -> "Custom"
answer entry GetName -> "Entry A"
on tokens FileNew
    keep token $0
end
on webapi RegisterTreeObserver
    call $0 OnTreeMappingBegin
    call $0 OnTreeMapping "part/1 -> 17"
    call $0 OnTreeMappingEnd
    call $0 OnTreeUpdateBegin
    call $0 OnTreeUpdate "part/2"
    call $0 OnTreeUpdateEnd
    call token OnComplete 0
end
on webapi GetViewables
    call $0 StartViewablesResult $1
    call $0 ViewablesResult "Main view" $1
    call $0 ViewablesResult "Detail" 8
    call $0 EndViewablesResult -1
    call token OnComplete 0
end
on structure Visit__IRlmkapp::PropertyGroupInfoVisitor
    call $0 Visit @sizes
    call $0 Visit null
    call $0 Visit @colours
    call $0 Visit @sizes
end
on node Visit__IRlmkapp::ViewStateVisitor
    call $0 Visit null
    call $0 Visit @exploded
    call $0 Visit @custom
end
on world SetAnnotationSaveEvent
    call $0 OnSaveAnnotation @entry @done
    call $0 OnRenameAnnotation @entry "New name" @done
    call $0 OnCreateAnnotation null @done
    call $0 OnDeleteAnnotation @entry null
    call token OnComplete 0
end
)";
    }

  protected:
    // Gives the viewer a new token to complete at the end of its next scene.
    yu::SmartPtr<CountingToken> Token() {
        const yu::SmartPtr<CountingToken> token(new CountingToken());
        Manage(*token);
        const auto tokens = Published<lmkapp::EmbeddedControl>("tokens");
        EXPECT_TRUE(tokens);
        if (tokens) {
            tokens->FileNew(token);
        }
        return token;
    }

    // Has the viewer call back a new servant whose receiver is set up as asked: prepare(servant)
    // finishes its set-up, call(servant) makes the viewer's scene run. The reports it made, once
    // the scene's token is completed and the reports have stopped coming (a servant that
    // defers its reports delivers them on later turns of the queue).
    template <class Servant, class Prepare, class Call>
    std::vector<std::string> Play(Receiver receiver, Prepare prepare, Call call) {
        RecordingLmPluginActions recorder;
        ReportLink link(recorder);
        const yu::SmartPtr<Servant> servant(new Servant());
        if (receiver != Receiver::None) {
            servant->SetOwner(link.Owner());
        }
        if (receiver == Receiver::Cut) {
            link.Cut();
        }
        prepare(*servant);
        Manage(*servant);
        const auto token = Token();

        call(servant);

        EXPECT_TRUE(ServeUntil([&] { return token->completions > 0; }));
        std::size_t count = 0;
        int quietTurns = 0;
        ServeUntil([&] {
            const std::size_t now = recorder.Lines().size();
            quietTurns = now == count ? quietTurns + 1 : 0;
            count = now;
            return quietTurns >= 5;
        });
        return recorder.Lines();
    }

    // What the viewer's annotation changes made of a servant with request id 9: its reports,
    // and how often it asked for the entry's name and completed the viewer's event.
    struct Saved {
        std::vector<std::string> reports;
        std::size_t nameQueries = 0;
        std::size_t completions = 0;
    };
    Saved SaveAnnotations(Receiver receiver) {
        const auto world = Published<lmkapp::World>("world");
        EXPECT_TRUE(world);
        if (!world) {
            return {};
        }
        const std::size_t nameQueries = CallCount("entry GetName");
        const std::size_t completions = CallCount("done Complete");
        Saved saved;
        saved.reports = Play<lmkapp::AnnotationSaveEventIfImpl>(
            receiver, [](auto& saver) { saver.SetRequestId(9); },
            [&](const auto& saver) { world->SetAnnotationSaveEvent(saver); });
        // The completions are one-way: the viewer may log them a little later.
        EXPECT_TRUE(ServeUntil([&] { return CallCount("done Complete") >= completions + 3; }));
        saved.nameQueries = CallCount("entry GetName") - nameQueries;
        saved.completions = CallCount("done Complete") - completions;
        return saved;
    }
};

TEST_F(CallbackServantsTest, ATreeObserverReportsWithTheRequestIdOfItsRegistration) {
    struct Case {
        const char* what;
        Receiver receiver;
        std::optional<std::uint32_t> requestId;
        std::vector<std::string> reports;
    };
    const Case cases[] = {
        {"with a request id",
         Receiver::Given,
         4000000000u,
         {"OnTreeMappingBegin 4000000000", R"(OnTreeMapping "part/1 -> 17" 4000000000)",
          "OnTreeMappingEnd 4000000000", "OnTreeUpdateBegin 4000000000",
          R"(OnTreeUpdate "part/2" 4000000000)", "OnTreeUpdateEnd 4000000000"}},
        {"without a request id",
         Receiver::Given,
         std::nullopt,
         {"OnTreeMappingBegin 0", R"(OnTreeMapping "part/1 -> 17" 0)", "OnTreeMappingEnd 0",
          "OnTreeUpdateBegin 0", R"(OnTreeUpdate "part/2" 0)", "OnTreeUpdateEnd 0"}},
        {"without a receiver", Receiver::None, 7u, {}},
        {"after the manager's end", Receiver::Cut, 7u, {}},
    };
    const auto webapi = Published<webapi::WebApiModule>("webapi");
    ASSERT_TRUE(webapi);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto reports = Play<webapi::TreeObserverImpl>(
            c.receiver,
            [&](auto& observer) {
                if (c.requestId) {
                    observer.SetRequestId(*c.requestId);
                }
            },
            [&](const auto& observer) { webapi->RegisterTreeObserver(observer); });

        EXPECT_EQ(reports, c.reports);
    }
}

TEST_F(CallbackServantsTest, AViewablesRequestReportsTheIdsAsTheViewerSendsThem) {
    struct Case {
        const char* what;
        Receiver receiver;
        std::vector<std::string> reports;
    };
    const Case cases[] = {
        {"with a receiver",
         Receiver::Given,
         {"OnStartViewables 3", R"(OnViewables "Main view" 3)", R"(OnViewables "Detail" 8)",
          "OnEndViewables 4294967295"}},
        {"without a receiver", Receiver::None, {}},
        {"after the manager's end", Receiver::Cut, {}},
    };
    const auto webapi = Published<webapi::WebApiModule>("webapi");
    ASSERT_TRUE(webapi);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto reports = Play<webapi::ViewablesRequestImpl>(
            c.receiver, [](auto&) {},
            [&](const auto& request) { webapi->GetViewables(request, 3); });

        EXPECT_EQ(reports, c.reports);
    }
}

TEST_F(CallbackServantsTest, AVisitorKeepsEveryVisitedObjectInOrderAndAnswersTrue) {
    const auto structure = Published<lmkapp::Structure>("structure");
    const auto node = Published<lmkapp::ComponentNode>("node");
    ASSERT_TRUE(structure && node);
    const yu::SmartPtr<lmkapp::PropertyGroupInfoVisitorImpl> groups(
        new lmkapp::PropertyGroupInfoVisitorImpl());
    const yu::SmartPtr<lmkapp::ViewStateVisitorImpl> states(new lmkapp::ViewStateVisitorImpl());
    Manage(*groups);
    Manage(*states);

    structure->Visit(groups);
    node->Visit(yu::SmartPtr<lmkapp::ViewStateVisitor>(states));

    // The walks are two-way: every visit was answered before they returned.
    EXPECT_EQ(Names(groups->GetItems()),
              (std::vector<std::string>{"Sizes", "null", "Colours", "Sizes"}));
    EXPECT_EQ(Names(states->GetItems()), (std::vector<std::string>{"null", "Exploded", "Custom"}));
    EXPECT_EQ(Count("reply Visit__IRlmkapp::PropertyGroupInfo true"), 4u);
    EXPECT_EQ(Count("reply Visit__IRlmkapp::ViewStateSource true"), 3u);
}

std::vector<std::string> Sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

const std::vector<std::string> kAnnotationReports = {
    R"(OnAnnotationEvents "SAVE_ANNOTATION" "Entry A" "" 9)",
    R"(OnAnnotationEvents "RENAME_ANNOTATION" "Entry A" "New name" 9)",
    R"(OnAnnotationEvents "CREATE_ANNOTATION" "" "" 9)",
    R"(OnAnnotationEvents "DELETE_ANNOTATION" "Entry A" "" 9)"};

TEST_F(CallbackServantsTest, EveryAnnotationChangeIsReportedAndTheViewersEventCompletedInAnyCase) {
    struct Case {
        const char* what;
        Receiver receiver;
        std::vector<std::string> reports;
        std::size_t nameQueries;
    };
    const Case cases[] = {
        {"with a receiver", Receiver::Given, kAnnotationReports, 3},
        {"without a receiver", Receiver::None, {}, 0},
        {"after the manager's end", Receiver::Cut, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Saved saved = SaveAnnotations(c.receiver);

        EXPECT_EQ(Sorted(saved.reports), Sorted(c.reports));
        EXPECT_EQ(saved.nameQueries, c.nameQueries) << "a null entry has the empty name";
        EXPECT_EQ(saved.completions, 3u) << "every change but the one without an event";
    }
}

// Asking for an entry's name is a two-way call, during which the viewer's next changes already
// arrive: they must not overtake the change that is waiting for its name.
TEST_F(CallbackServantsTest, AnnotationChangesReachTheReceiverInTheOrderTheViewerMadeThem) {
    EXPECT_EQ(SaveAnnotations(Receiver::Given).reports, kAnnotationReports);
}

// A viewer that ends while the servant asks it for the entry's name.
class AnnotationSaveFailureTest : public support::ViewerSuite<AnnotationSaveFailureTest> {
  public:
    static int ViewerExitCode() { return 3; }

    // The event to complete is one of this process's objects, kept by the viewer from
    // OnAppInit, so that its completion is seen after the viewer has gone.
    static std::string Scenario() {
        return support::ObjectBlock({
                   {"world", "lmkapp::World"},
                   {"events", "lmkapp::EmbeddedEvent"},
                   {"entry", "lmkapp::AnnoSetTableEntry", support::Publish::Never},
               }) +
               R"(on events OnAppInit
    keep done $0
end
on world SetAnnotationSaveEvent
    call $0 OnSaveAnnotation @entry done
end
on entry GetName
    crash
end
)";
    }
};

// An event of this process that counts its completions.
class CountingEvent final : public remoting::Servant<lmkapp::AsyncEvent> {
  public:
    void Progress(std::int32_t) override {}
    void Complete() override { ++completions; }
    void CompleteWithError(const yu::Symbol&) override {}

    int completions = 0;
};

TEST_F(AnnotationSaveFailureTest, TheEventIsCompletedWhenTheNameCannotBeReadAndTheFailurePasses) {
    const auto events = Published<lmkapp::EmbeddedEvent>("events");
    const auto world = Published<lmkapp::World>("world");
    ASSERT_TRUE(events && world);
    const yu::SmartPtr<CountingEvent> event(new CountingEvent());
    Manage(*event);
    RecordingLmPluginActions recorder;
    ReportLink link(recorder);
    const yu::SmartPtr<lmkapp::AnnotationSaveEventIfImpl> saver(
        new lmkapp::AnnotationSaveEventIfImpl());
    saver->SetOwner(link.Owner());
    Manage(*saver);

    events->OnAppInit(event);
    world->SetAnnotationSaveEvent(saver);

    try {
        ServeUntil([&] { return event->completions > 0; });
        ADD_FAILURE() << "the failure did not leave the servant";
    } catch (const yom::Error& error) {
        EXPECT_EQ(error.Kind(), yom::ErrorKind::ConnectionLost);
    }
    EXPECT_EQ(event->completions, 1);
    EXPECT_TRUE(recorder.Lines().empty());
}

}  // namespace
}  // namespace servants_test
