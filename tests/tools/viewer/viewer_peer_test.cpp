// The stand-in viewer as a process: what reaches it is logged decoded, what it answers and
// sends follows its scenario.

#include <chrono>
#include <limits>

#include "annotations/leader_line.h"
#include "interface_tables.h"
#include "lmkapp/bounding_markup.h"
#include "lmkapp/component.h"
#include "lmkapp/component_instance.h"
#include "lmkapp/drawing_view.h"
#include "lmkapp/embedded_control.h"
#include "lmkapp/geometry.h"
#include "lmkapp/instance.h"
#include "lmkapp/kernel.h"
#include "lmkapp/orientations.h"
#include "lmkapp/section_cut.h"
#include "lmkapp/shape_source.h"
#include "lmkapp/shape_view.h"
#include "lmkapp/structure.h"
#include "lmkapp/view_state_source.h"
#include "lmkapp/web_interface.h"
#include "lmkapp/window.h"
#include "lmkapp/world.h"
#include "peer_call.h"
#include "remoting/call.h"
#include "support/stand_in_objects.h"
#include "test_servants.h"
#include "viewer_fixture.h"
#include "yom/error.h"
#include "yom/observer.h"
#include "yom/proxy_object.h"

namespace viewer {
namespace {

using std::chrono::milliseconds;

// Declares the objects that most tests here share. The left name is the one a test passes to
// Published, a rule in the scenario uses and the log prints; the right one is the interface it is
// served under. Tests append their answer and on rules to this text, so renaming an entry means
// changing those rules and the expected log lines too.
std::string Objects() {
    return support::ObjectBlock({
        {"control", "lmkapp::EmbeddedControl"},
        {"world", "lmkapp::World"},
        {"view", "lmkapp::ShapeView"},
        {"drawing", "lmkapp::DrawingView"},
        {"markup", "lmkapp::BoundingMarkup"},
        {"leader", "annotations::LeaderLine"},
        {"cut", "lmkapp::SectionCut"},
        {"part", "lmkapp::Component"},
        {"inst", "lmkapp::Instance"},
        {"parts", "lmkapp::ComponentInstance"},
        {"geometry", "lmkapp::Geometry"},
        {"source", "lmkapp::ShapeSource"},
        {"state", "lmkapp::ViewStateSource"},
        {"orientations", "lmkapp::Orientations"},
    });
}

// Sends one call per kind of value and compares the whole log with the expected lines in call
// order. A new call needs its line at the same position in the expected list, and the calls must
// stay ahead of the two FileOpen calls, which mark the end.
TEST_F(ViewerTest, EveryValueTypeArrivesDecodedInTheLog) {
    Start(Objects());
    const auto control = Published<lmkapp::EmbeddedControl>("control");
    const auto world = Published<lmkapp::World>("world");
    const auto view = Published<lmkapp::ShapeView>("view");
    const auto drawing = Published<lmkapp::DrawingView>("drawing");
    const auto markup = Published<lmkapp::BoundingMarkup>("markup");
    const auto leader = Published<annotations::LeaderLine>("leader");
    const auto cut = Published<lmkapp::SectionCut>("cut");
    const auto part = Published<lmkapp::Component>("part");
    const auto inst = Published<lmkapp::Instance>("inst");
    // A null here would be dereferenced by the calls below, so the test stops first.
    ASSERT_TRUE(control && world && view && drawing && markup && leader && cut && part && inst);
    // The host's own object, put under the root so that it can be passed as a handle. It is none
    // of the scenario's objects, so the log shows its interface as <lmkapp::AsyncEventIf>, whereas
    // the viewer's own instance shows as @inst.
    yu::SmartPtr<CompletionServant> completion(new CompletionServant());
    ASSERT_TRUE(m_host.Root().ManageObject(completion.get()));

    // Quotes and a newline inside the text must come out escaped, or the value would end early or
    // split its log line in two.
    control->Select(yu::Symbol("a \"q\"\n"), true);
    control->SetCurrentSheet(-7);
    // 4000000000 is above 2147483647, the largest signed 32-bit number; read as signed it would be
    // logged as -294967296.
    control->GetViewableName(4000000000u);
    view->SetRenderMode(-300);
    part->SetType('\t');
    control->SetAnimationOffset(1.5);
    // The last argument is a float and must be logged as 0.1, not as the digits it gains when
    // widened to a double (0.10000000149...).
    markup->UpdateMarkup(yg::DPoint3D(1, 2, 3), yg::DVec3(-1, 0, 0.5),
                         yg::Color(0.25f, 0.5f, 0.75f, 1.0f), 0.1f);
    world->CreateParentWindow(-2, yu::Symbol("w"), false);
    // The largest 64-bit number, 18446744073709551615; a signed reading would log -1.
    control->GetItemFromCalloutId(std::numeric_limits<std::uint64_t>::max());
    // An enum travels as its number, so the log shows 5 and no enumerator name.
    drawing->SetMonochrome(static_cast<lmkapp::DisplayColorType>(5));
    control->LoadInstance(inst, true);
    // A null handle is a legal argument and is logged as the bare word null, without @ or quotes.
    control->LoadInstance(nullptr, false);
    // The empty middle element must keep its place, so that the list is logged with three entries
    // and not two.
    control->RemoveComps({yu::Symbol("a"), yu::Symbol(""), yu::Symbol("c")});
    leader->SetPoints({yg::DPoint3D(1, 2, 3), yg::DPoint3D(4, 5, 6)});
    // A plane is logged as six numbers in one group, its point and then its normal: (1 2 3 0 0 1).
    cut->SetPlane(3, yg::DPlane(yg::DPoint3D(1, 2, 3), yg::DVec3(0, 0, 1)), yg::DVec3(1, 0, 0),
                  yg::DVec3(0, 1, 0));
    // The nine matrix entries are logged in array order, followed by the three of the translation,
    // which makes one group of twelve numbers.
    const float matrix[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    view->SetLocation(yg::Location(yg::FMat33(matrix), yg::DPoint3D(10, 20.5, -30)));
    control->FileOpen(yu::Symbol("file"), "", "", "", "", "", "", completion);
    control->FileOpen("", "", "", "", "", "", "", nullptr);

    // The log is written by another process, so it is read only after the second FileOpen shows
    // up. That is the last call made, and lines are in order of arrival, so the earlier calls are
    // in the log by then.
    ASSERT_TRUE(Log().WaitForCall("FileOpen", milliseconds(kTimeoutMs), 2));
    const std::vector<std::string> expected = {
        "Select__IS__Ib \"a \\\"q\\\"\\n\" true",
        "SetCurrentSheet__Il -7",
        "GetViewableName__Iul 4000000000",
        "SetRenderMode__Is -300",
        "SetType__Ic '\\t'",
        "SetAnimationOffset__Id 1.5",
        "UpdateMarkup__IRyg::DPoint3D__IRyg::DVec3__IRyg::Color__If (1 2 3) (-1 0 0.5) "
        "(0.25 0.5 0.75 1) 0.1",
        "CreateParentWindow__Im__IS__Ib -2 \"w\" false",
        "GetItemFromCalloutId__Ium 18446744073709551615",
        "SetMonochrome__IRlmkapp::DisplayColorType 5",
        "LoadInstance__IRlmkapp::Instance__Ib @inst true",
        "LoadInstance__IRlmkapp::Instance__Ib null false",
        "RemoveComps__IQS [\"a\" \"\" \"c\"]",
        "SetPoints__IQRyg::DPoint3D [(1 2 3) (4 5 6)]",
        "SetPlane__Il__IRyg::DPlane__IRyg::DVec3__IRyg::DVec3 3 (1 2 3 0 0 1) (1 0 0) (0 1 0)",
        "SetLocation__IRyg::Location (0 -1 0 1 0 0 0 0 1 10 20.5 -30)",
        "FileOpen__IS__IS__IS__IS__IS__IS__IS__IRlmkapp::AsyncEventIf \"file\" \"\" \"\" \"\" \"\" "
        "\"\" \"\" <lmkapp::AsyncEventIf>",
        "FileOpen__IS__IS__IS__IS__IS__IS__IS__IRlmkapp::AsyncEventIf \"\" \"\" \"\" \"\" \"\" "
        "\"\" \"\" null",
    };
    EXPECT_EQ(LoggedCalls(), expected);
    // Numbers start at 1 and run across all objects, not per object: the last call goes to control
    // and has number 18, the count of all the calls here.
    const auto calls = Log().Calls();
    ASSERT_EQ(calls.size(), expected.size());
    EXPECT_EQ(calls[0].number, 1);
    EXPECT_EQ(calls[0].object, "control");
    EXPECT_EQ(calls[0].interfaceName, "lmkapp::EmbeddedControl");
    EXPECT_EQ(calls.back().number, static_cast<int>(expected.size()));
}

// Scripts one answer for each kind of result and reads it back through the typed interfaces. Where
// a method has out-parameters as well as a result, the script lists the out-parameters first and
// the result last: GetBoundingBox gives six numbers and then true.
TEST_F(ViewerTest, ScriptedAnswersReachTheCaller) {
    Start(Objects() + R"(
answer control GetViewableName -> "name \"q\""
answer control GetNumberOfSheets -> -5
answer control GetBoundingBox -> 1 2 3 4.5 5 -6 true
answer control GetEmbedWindow -> 0xFFFFFFFF00000001
answer control GetNumOfViewables -> 4000000000
answer control GetWorld -> @world
answer control GetWebInterface -> @world
answer world GetDisplayLanguages -> ["en" "de"]
answer world GetCommandLineArguments -> 7 -8 true
answer view GetRenderMode -> -3
answer view GetTopBackgroundColor -> (0.25 0.5 0.75 1)
answer view GetLocation -> (0 -1 0 1 0 0 0 0 1 10 20 30)
answer view GetSpinCenter -> (1 2 3)
answer cut GetPlane -> (1 2 3 0 0 1) (1 0 0) (0 1 0) true
answer source GetBBox -> (0 1 2 3 4 5)
answer state GetType -> 2
answer geometry GetReferences -> [("a" 1) ("b" 4294967295)]
answer parts GetInstances -> [@inst null]
)");
    const auto control = Published<lmkapp::EmbeddedControl>("control");
    const auto world = Published<lmkapp::World>("world");
    const auto view = Published<lmkapp::ShapeView>("view");
    const auto cut = Published<lmkapp::SectionCut>("cut");
    const auto source = Published<lmkapp::ShapeSource>("source");
    const auto state = Published<lmkapp::ViewStateSource>("state");
    const auto geometry = Published<lmkapp::Geometry>("geometry");
    const auto parts = Published<lmkapp::ComponentInstance>("parts");
    ASSERT_TRUE(control && world && view && cut && source && state && geometry && parts);

    EXPECT_EQ(control->GetViewableName(0), "name \"q\"");
    EXPECT_EQ(control->GetNumberOfSheets(), -5);
    // The six values differ from each other, so two swapped out-parameters would be noticed.
    double box[6] = {};
    EXPECT_TRUE(control->GetBoundingBox("i", box[0], box[1], box[2], box[3], box[4], box[5]));
    EXPECT_EQ(std::vector<double>(box, box + 6), (std::vector<double>{1, 2, 3, 4.5, 5, -6}));
    // The value has bits set in both halves; cut to 32 bits it would read as 1.
    EXPECT_EQ(control->GetEmbedWindow(), 0xFFFFFFFF00000001ull);
    EXPECT_EQ(control->GetNumOfViewables(), 4000000000u);
    const yu::SmartPtr<lmkapp::World> answeredWorld = control->GetWorld();
    ASSERT_TRUE(answeredWorld);
    // The static type is World whatever object arrived, so the class name is asked of the object
    // itself.
    EXPECT_EQ(dynamic_cast<yom::ManagedObject*>(answeredWorld.get())->GetBaseClass(0),
              "lmkapp::World");
    EXPECT_FALSE(control->GetWebInterface()) << "a handle of the wrong class reads as null";
    const std::vector<yu::Symbol> languages = world->GetDisplayLanguages();
    ASSERT_EQ(languages.size(), 2u);
    EXPECT_EQ(languages[1], "de");
    std::int32_t number = 0;
    std::int64_t wide = 0;
    EXPECT_TRUE(world->GetCommandLineArguments(number, wide));
    EXPECT_EQ(number, 7);
    EXPECT_EQ(wide, -8);
    EXPECT_EQ(view->GetRenderMode(), -3);
    EXPECT_EQ(view->GetTopBackgroundColor(), yg::Color(0.25f, 0.5f, 0.75f, 1.0f));
    // GetLocation and GetSpinCenter have no result, so their scripted group fills the
    // out-parameter alone.
    yg::Location location;
    view->GetLocation(location);
    const float matrix[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(location, yg::Location(yg::FMat33(matrix), yg::DPoint3D(10, 20, 30)));
    yg::DPoint3D center;
    view->GetSpinCenter(center);
    EXPECT_EQ(center, yg::DPoint3D(1, 2, 3));
    yg::DPlane plane;
    yg::DVec3 first;
    yg::DVec3 second;
    EXPECT_TRUE(cut->GetPlane(0, plane, first, second));
    // The scripted plane has point (1 2 3) and normal (0 0 1). Its constant is the negated dot
    // product of the two: -(1*0 + 2*0 + 3*1) = -3.
    EXPECT_DOUBLE_EQ(plane.GetConstant(), -3.0);
    EXPECT_EQ(second, yg::DVec3(0, 1, 0));
    // A box is scripted as its low corner and then its high one, so (0 1 2 3 4 5) has the high
    // corner (3, 4, 5).
    const yg::FBox bounds = source->GetBBox();
    EXPECT_EQ(bounds.high, yg::FPoint3D(3, 4, 5));
    EXPECT_EQ(static_cast<std::uint32_t>(state->GetType()), 2u);
    const auto references = geometry->GetReferences();
    ASSERT_EQ(references.size(), 2u);
    // 4294967295 is the largest unsigned 32-bit number, so the field must not pass through a
    // signed or narrower type.
    EXPECT_EQ(references[1].type, 4294967295u);
    const auto instances = parts->GetInstances();
    // A null inside a list stays an element: [@inst null] gives two entries, the second of them
    // empty.
    ASSERT_EQ(instances.size(), 2u);
    EXPECT_TRUE(instances[0]);
    EXPECT_FALSE(instances[1]);
}

// Without a script, results come back as an empty string, zero, false, null or an empty list, and
// the calls still succeed. Each must leave its line in the log all the same.
TEST_F(ViewerTest, UnscriptedCallsGetDefaultAnswersAndALogLine) {
    Start(Objects());
    const auto control = Published<lmkapp::EmbeddedControl>("control");
    const auto world = Published<lmkapp::World>("world");
    const auto view = Published<lmkapp::ShapeView>("view");
    ASSERT_TRUE(control && world && view);

    EXPECT_EQ(control->GetViewableName(3), "");
    EXPECT_EQ(control->GetNumberOfSheets(), 0);
    // Filled with nines so that the zero found afterwards proves that the out-parameter was
    // written even though the call returned false.
    double box[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_FALSE(control->GetBoundingBox("i", box[0], box[1], box[2], box[3], box[4], box[5]));
    EXPECT_EQ(box[5], 0.0);
    EXPECT_FALSE(control->GetWorld());
    EXPECT_TRUE(world->GetDisplayLanguages().empty());
    // The default colour is not all zeros: its fourth component is 1.
    EXPECT_EQ(view->GetTopBackgroundColor(), yg::Color(0, 0, 0, 1));
    // Starts away from the default, so that equality with Location() shows that the answer
    // replaced it.
    yg::Location location(yg::FMat33(), yg::DPoint3D(5, 5, 5));
    view->GetLocation(location);
    EXPECT_EQ(location, yg::Location());

    ASSERT_TRUE(Log().WaitForCall("GetLocation", milliseconds(kTimeoutMs)));
    // Only in-parameters are logged as values. The out-parameters of GetBoundingBox appear in its
    // selector as __Od, but "i" is the one value that follows; GetLocation has none.
    EXPECT_EQ(LoggedCalls(),
              (std::vector<std::string>{"GetViewableName__Iul 3", "GetNumberOfSheets",
                                        "GetBoundingBox__IS__Od__Od__Od__Od__Od__Od \"i\"",
                                        "GetWorld", "GetDisplayLanguages", "GetTopBackgroundColor",
                                        "GetLocation__ORyg::Location"}));
}

// Builds two messages by hand that the typed interface could not send: one with an unknown tag,
// one with the wrong kind of value. Both must fail at the caller, be logged as rejects and leave
// the viewer able to answer.
TEST_F(ViewerTest, AnUnknownTagIsRefusedAsABadTagAndLogged) {
    Start(Objects());
    const auto control = Published<lmkapp::EmbeddedControl>("control");
    ASSERT_TRUE(control);
    // The typed pointer offers just the interface's methods; the proxy behind it lets the test
    // choose the tag and the values.
    auto* proxy = dynamic_cast<yom::ProxyObject*>(control.get());
    ASSERT_NE(proxy, nullptr);
    yom::MessageWriter writer = proxy->StartNewMessage(999);
    // Asks for a reply, because the refusal travels back as one; it surfaces here as the exception
    // caught below.
    writer.MarkNeedsReplyFlag();
    try {
        proxy->DeliverMessage(writer.FinaliseMessage());
        ADD_FAILURE() << "an unknown tag was answered";
    } catch (const yom::Error& error) {
        EXPECT_EQ(error.Kind(), yom::ErrorKind::BadTag);
    }
    // Values that do not match the selector: SetCurrentSheet__Il without its Int32.
    yom::MessageWriter bare = proxy->StartNewMessage(proxy->Rebind(70));
    bare.PushStringValue(yu::Symbol("not a number"));
    bare.MarkNeedsReplyFlag();
    EXPECT_THROW(proxy->DeliverMessage(bare.FinaliseMessage()), yom::Error);

    // No message went to the viewer before these two, so the refusals carry the numbers 1 and 2,
    // and the first reject line found is that of tag 999.
    const auto rejected =
        Log().WaitForLine([](const support::LogLine& line) { return line.kind == "reject"; },
                          milliseconds(kTimeoutMs));
    ASSERT_TRUE(rejected);
    EXPECT_EQ(rejected->text, "reject 1 control lmkapp::EmbeddedControl \"unknown tag 999\"");
    // Matches the whole text, since a test on the kind alone would be met by the first reject line
    // again.
    ASSERT_TRUE(Log().WaitForLine(
        [](const support::LogLine& line) {
            return line.text ==
                   "reject 2 control lmkapp::EmbeddedControl \"SetCurrentSheet__Il: the values do "
                   "not match\"";
        },
        milliseconds(kTimeoutMs)));
    EXPECT_EQ(control->GetNumberOfSheets(), 0) << "the viewer serves on after refusing";
}

// The viewer calls the visitor back 10000 times while the host is still waiting for its own Visit
// to return, so the host has to serve incoming calls during that wait. The group is never
// published; the visitor receives it through @group alone.
TEST_F(ViewerTest, AVisitorWalkOfTenThousandCallsRunsInsideOneTwoWayCall) {
    Start(support::ObjectBlock({
              {"structure", "lmkapp::Structure"},
              {"group", "lmkapp::PropertyGroupInfo", support::Publish::Never},
          }) +
          R"(on structure Visit__IRlmkapp::PropertyGroupInfoVisitor
    repeat 10000 call $0 Visit @group
end
)");
    const auto structure = Published<lmkapp::Structure>("structure");
    ASSERT_TRUE(structure);
    // The visitor must be managed by the host's root before it is passed, as the viewer calls back
    // into it through its handle.
    yu::SmartPtr<GroupVisitor> visitor(new GroupVisitor());
    ASSERT_TRUE(m_host.Root().ManageObject(visitor.get()));

    structure->Visit(visitor);
    // Checked straight after the return with no further serving, so a visit that came later than
    // the reply would be missing from the count.
    EXPECT_EQ(visitor->visits, 10000);
    EXPECT_EQ(visitor->nullVisits, 0);
    // Each nested Visit is itself two-way: the viewer logs a reply line with the visitor's result,
    // true, and there must be one for every visit.
    int replies = 0;
    for (const support::LogLine& line : Log().Lines()) {
        replies += line.text == "reply Visit__IRlmkapp::PropertyGroupInfo true" ? 1 : 0;
    }
    EXPECT_EQ(replies, 10000);
}

// The viewer dies while the host waits for its answer. The wait must end with ConnectionLost
// rather than hang.
TEST_F(ViewerTest, ACrashInsideATwoWayCallFailsItPromptly) {
    Start(Objects() + "on control GetNumberOfSheets\n    crash\nend\n");
    const auto control = Published<lmkapp::EmbeddedControl>("control");
    ASSERT_TRUE(control);
    const auto started = std::chrono::steady_clock::now();
    try {
        control->GetNumberOfSheets();
        ADD_FAILURE() << "the call returned";
    } catch (const yom::Error& error) {
        EXPECT_EQ(error.Kind(), yom::ErrorKind::ConnectionLost);
    }
    // Ten seconds is well under the fixture's 30000 ms, so a call that ended just by running into
    // a limit of that length would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - started, milliseconds(10000));
    // The crash step ends the process with exit code 3. Waiting for the exit also means that the
    // log read next is complete.
    EXPECT_EQ(m_viewer->WaitForExit(kTimeoutMs), 3);
    const auto lines = Log().Lines();
    ASSERT_GE(lines.size(), 2u);
    // Nothing may follow the crash line, not even an end line.
    EXPECT_EQ(lines.back().text, "crash");
}

// GetNumberOfSheets has both an answer and an empty reply step. The step wins: the 12 never
// reaches the caller, which gets a reply it cannot decode.
TEST_F(ViewerTest, AnEmptyReplyCannotBeReadAndTheViewerServesOn) {
    Start(Objects() + R"(answer control GetNumberOfSheets -> 12
answer control GetCurrentSheet -> 4
on control GetNumberOfSheets
    empty reply
end
)");
    const auto control = Published<lmkapp::EmbeddedControl>("control");
    ASSERT_TRUE(control);
    try {
        control->GetNumberOfSheets();
        ADD_FAILURE() << "the reply was read";
    } catch (const remoting::ReplyError& error) {
        // The message itself was delivered; reading the result out of it is what fails, hence
        // BadReply and not ConnectionLost.
        EXPECT_EQ(error.Kind(), yom::ErrorKind::BadReply);
    }
    EXPECT_EQ(control->GetCurrentSheet(), 4);
    ASSERT_TRUE(Log().WaitForCall("GetCurrentSheet", milliseconds(kTimeoutMs)));
    // Keeps two kinds of line, so that the start and publish lines do not matter to the
    // comparison. The empty line repeats the number of its call, 1, and comes before call 2.
    std::vector<std::string> lines;
    for (const support::LogLine& line : Log().Lines()) {
        if (line.kind == "call" || line.kind == "empty") {
            lines.push_back(line.text);
        }
    }
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "call 1 control lmkapp::EmbeddedControl GetNumberOfSheets",
                         "empty 1 GetNumberOfSheets",
                         "call 2 control lmkapp::EmbeddedControl GetCurrentSheet",
                     }));
}

// The scripted answer goes out before the exit step takes effect: the caller still gets 12, and
// only then does the process end with code 7.
TEST_F(ViewerTest, AnExitStepEndsTheViewerAfterTheAnswer) {
    Start(
        Objects() +
        "answer control GetNumberOfSheets -> 12\non control GetNumberOfSheets\n    exit 7\nend\n");
    const auto control = Published<lmkapp::EmbeddedControl>("control");
    ASSERT_TRUE(control);
    EXPECT_EQ(control->GetNumberOfSheets(), 12);
    EXPECT_EQ(m_viewer->WaitForExit(kTimeoutMs), 7);
    EXPECT_EQ(Log().Lines().back().text, "exit 7");
}

// Covers calls in the other direction: the viewer keeps a handle it was given and calls it later,
// and it calls a handle straight from the arguments as $0. A script may name a method in full or,
// like HsHit, without its parameter suffix; the log shows the full selector in both cases.
TEST_F(ViewerTest, ItCallsTheHostsHandlesWithScriptedValues) {
    Start(support::ObjectBlock({
              {"control", "lmkapp::EmbeddedControl"},
          }) +
          R"(on control RegisterPluginIf
    keep plugin $0
    wait 0
    call plugin OnPropertyValue__IQS__IQl__Il ["a" "b"] [1 -2] 3
    call plugin HsHit -1 2 "x" "" "z"
    call plugin PickPosition 1.5 -2 3.25
    call plugin TavrinExiting
    call nobody GoHome
end
on control Initialise
    call $0 OnComplete -1
end
)");
    const auto control = Published<lmkapp::EmbeddedControl>("control");
    ASSERT_TRUE(control);
    // Stands in for a plugin from its interface name alone and records each call as text, so no
    // servant class is needed for PluginHandlerIf.
    ServantRecorder recorder(m_host);
    const auto plugin = recorder.Servant("plugin", "lmplugin::PluginHandlerIf");
    const remoting::InterfaceDescriptor* controlInterface =
        FindInterface("lmkapp::EmbeddedControl");
    // The handle is a run-time Value, not a typed pointer, so its type has to name the interface
    // explicitly. CallPeer then sends it with the method looked up by its short name.
    Value handle;
    handle.type = {remoting::ValueKind::Handle, false, "lmplugin::PluginHandlerIf"};
    handle.handle = plugin;
    CallPeer(*dynamic_cast<yom::ProxyObject*>(control.get()),
             ResolveMethod(*controlInterface, "RegisterPluginIf"), {handle});

    // Four calls and not five: the one to nobody has no kept handle and becomes an error line
    // instead.
    ASSERT_TRUE(recorder.WaitForCalls("plugin", 4, kTimeoutMs));
    EXPECT_EQ(recorder.Calls("plugin"),
              (std::vector<std::string>{"OnPropertyValue__IQS__IQl__Il [\"a\" \"b\"] [1 -2] 3",
                                        "HsHit__Is__Il__IS__IS__IS -1 2 \"x\" \"\" \"z\"",
                                        "PickPosition__Id__Id__Id 1.5 -2 3.25", "TavrinExiting"}));
    const auto error =
        Log().WaitForLine([](const support::LogLine& line) { return line.kind == "error"; },
                          milliseconds(kTimeoutMs));
    ASSERT_TRUE(error);
    // The 12 is a line of the scenario. The call to nobody is the eighth line of the text above,
    // after the four that the object block puts first, so adding an object or a step before it
    // changes the number. The quotes are escaped because the error line quotes its whole message.
    const std::string unknown = ":12: no handle is kept as \\\"nobody\\\"\"";
    EXPECT_EQ(error->text.substr(error->text.size() - unknown.size()), unknown) << error->text;

    yu::SmartPtr<CompletionServant> completion(new CompletionServant());
    ASSERT_TRUE(m_host.Root().ManageObject(completion.get()));
    control->Initialise(completion);
    // The host has to serve its connection for OnComplete to arrive, so it does so until the
    // servant has recorded a completion.
    ASSERT_TRUE(ServeUntil(
        m_host, [&] { return !completion->completions.empty(); }, kTimeoutMs));
    EXPECT_EQ(completion->completions, std::vector<std::int32_t>{-1});

    std::vector<std::string> sent;
    for (const support::LogLine& line : Log().Lines()) {
        if (line.kind == "send" || line.kind == "reply") {
            sent.push_back(line.text);
        }
    }
    // Only TavrinExiting is followed by a reply line, as it is the one two-way call among them.
    // Targets appear under the name the script used, plugin or $0, and the failed call to nobody
    // leaves no send line.
    EXPECT_EQ(sent,
              (std::vector<std::string>{
                  "send plugin lmplugin::PluginHandlerIf OnPropertyValue__IQS__IQl__Il [\"a\" "
                  "\"b\"] [1 -2] 3",
                  "send plugin lmplugin::PluginHandlerIf HsHit__Is__Il__IS__IS__IS -1 2 \"x\" "
                  "\"\" \"z\"",
                  "send plugin lmplugin::PluginHandlerIf PickPosition__Id__Id__Id 1.5 -2 3.25",
                  "send plugin lmplugin::PluginHandlerIf TavrinExiting", "reply TavrinExiting",
                  "send $0 lmkapp::AsyncEventIf OnComplete__Il -1"}));
}

// An observer of the host, as the library registers with the viewer's orientations.
class RecordingObserver final : public yom::Observer {
  public:
    // Reads the values in the order in which they were sent: Char, String, Int32. A notice with
    // the Char alone leaves the name empty and the type at -1, which gives "1  -1" with two
    // spaces. The Char is written as a number, so 3 becomes "3" and not a control character.
    void HandleNotification(const yom::MessagePtr& message) override {
        yom::MessageReader reader(message);
        char kind = 0;
        yu::Symbol name;
        std::int32_t type = -1;
        reader.GetCharValue(kind);
        reader.GetStringValue(name);
        reader.GetInt32Value(type);
        notices.push_back(std::to_string(kind) + " " + name.str() + " " + std::to_string(type));
    }
    std::vector<std::string> notices;
};

// The observer is registered by the two numbers of its identity, not by a handle. The script
// builds its observer o from them ($0 and $1) and sends notices to it.
TEST_F(ViewerTest, ItNotifiesAnObserverRegisteredWithIt) {
    Start(Objects() + R"(
answer orientations RegisterObserver -> true
on orientations RegisterObserver
    observe o $0 $1
    wait 0
    notify o Char 1
    notify o Char 3 String "Top" Int32 2
    repeat 2 notify o Char 3 String "Mine" Int32 1
    notify o Char 2
end
)");
    const auto orientations = Published<lmkapp::Orientations>("orientations");
    ASSERT_TRUE(orientations);
    yu::SmartPtr<RecordingObserver> observer(new RecordingObserver());
    ASSERT_TRUE(m_host.Root().ManageObject(observer.get()));
    std::int32_t first = 0;
    std::int32_t second = 0;
    // The identity is asked for after the root manages the observer, so that the numbers sent
    // belong to an object the viewer can reach.
    observer->GetIdentity(first, second);

    EXPECT_TRUE(orientations->RegisterObserver(first, second));
    // One notice, one for Top, two from the repeat and a last one make five. They arrive only
    // while the host serves its connection.
    ASSERT_TRUE(ServeUntil(
        m_host, [&] { return observer->notices.size() == 5; }, kTimeoutMs));
    EXPECT_EQ(observer->notices,
              (std::vector<std::string>{"1  -1", "3 Top 2", "3 Mine 1", "3 Mine 1", "2  -1"}));
}

}  // namespace
}  // namespace viewer
