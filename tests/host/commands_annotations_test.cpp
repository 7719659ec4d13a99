// Annotation commands: the forwards as one table, the kinds of markup that AddAnnotation and
// DeleteAnnotations know, the annotation-set table's changes and their reports, and the
// servants that report the viewer's own annotation changes.

#include <gmock/gmock.h>

#include "command_table.h"
#include "yp/trace_capture.h"

namespace host_test {
namespace {

using ::testing::ElementsAre;

// A number cast to a pointer: the tests pass it when they start the control and use it again to
// build the reports they expect.
void* const kCookie = reinterpret_cast<void*>(0x5105);

TEST_F(CommandTest, AnnotationCommandsReachTheirRemoteObjects) {
    support::LaunchEnvironment viewer(R"(include default
answer webapi GetNumberOfAnnotationSets -> 4000000000
answer webapi GetAnnotationSetName -> "Review 2"
)");
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);
    // Texts come back in quotes and numbers without them, because Facade passes each result
    // through ReportValue. A command without a result leaves the case's result empty.
    ExpectCommands(
        control, viewer.Log(),
        {
            {"a count beyond the signed range reads as the largest",
             Facade([](auto& c) { return c.GetNumOfAnnotations(); }),
             {"webapi GetNumberOfAnnotationSets"},
             "2147483647"},
            {"GetAnnotationName",
             Facade([](auto& c) { return c.GetAnnotationName(1); }),
             {"webapi GetAnnotationSetName__Iul 1"},
             "\"Review 2\""},
            {"LoadAnnotation",
             Facade([](auto& c) { c.LoadAnnotation(yu::Symbol("Review 2")); }),
             {"webapi LoadAnnotationSet__IS \"Review 2\""}},
            {"AddAnnotationLabel reads its colours as hexadecimal numbers",
             Facade([](auto& c) {
                 // The text ff0000 is 255 * 65536 = 16711680. The empty second colour becomes 0,
                 // the same value as an unreadable one.
                 c.AddAnnotationLabel(yu::Symbol("Note"), 7, yu::Symbol("ff0000"), yu::Symbol(""));
             }),
             {"control AddAnnotationLabel__IS__Il__Il__Il \"Note\" 7 16711680 0"}},
            {"an unreadable colour is 0",
             Facade([](auto& c) {
                 // The text "red" does not start with a hexadecimal digit and gives 0, while 1A
                 // gives 1 * 16 + 10 = 26. The size of -1 is passed on unchanged.
                 c.AddAnnotationLabel(yu::Symbol("Note"), -1, yu::Symbol("red"), yu::Symbol("1A"));
             }),
             {"control AddAnnotationLabel__IS__Il__Il__Il \"Note\" -1 0 26"}},
            {"AddAnnotationLabel2 goes to the web-API module",
             Facade([](auto& c) { c.AddAnnotationLabel2(yu::Symbol("Tip"), 1.5, -2.0, 3.25); }),
             {"webapi AddAnnotationLabel__IS__Id__Id__Id \"Tip\" 1.5 -2 3.25"}},
            {"DeleteSelectedAnnotations",
             Facade([](auto& c) { c.DeleteSelectedAnnotations(); }),
             {"control DeleteSelectedAnnotations"}},
        });
    Finish(control, viewer.Log());
}

// Known and unknown kinds run in one table, so a single trace capture shows that the known ones
// send a command and leave no trace, while the unknown ones do the opposite.
TEST_F(CommandTest, AddAnnotationSendsTheCommandWordOfItsKindAndTracesAnUnknownKind) {
    // The ends of the table, a marker and the kinds whose words differ from their names.
    const std::vector<std::pair<const char*, const char*>> kinds = {
        {"rectangle", "addrect"},
        {"ellipsemarker", "addellipsemarker"},
        {"leaderline", "addleaderarrow"},
        {"summary", "adddimension"},
        {"conductivepath", "addconductivepath"},
    };
    std::vector<CommandCase> cases;
    for (const auto& [kind, command] : kinds) {
        // The symbol is made here and captured by value, because the case runs after this loop has
        // ended.
        const yu::Symbol text(kind);
        cases.push_back({kind,
                         Facade([text](auto& c) { c.AddAnnotation(text, yu::Symbol("v")); }),
                         {std::string("control AddAnnotation__IS__IS \"") + command + "\" \"v\""}});
    }
    // The kind must match exactly: a capital letter, an empty text, the command word in place of
    // the kind and a trailing space are all refused. Their expected call lists are empty, so
    // nothing may reach the viewer.
    for (const char* unknown : {"Rectangle", "", "addrect", "rectangle "}) {
        const yu::Symbol text(unknown);
        cases.push_back({std::string("unknown kind '") + unknown + "'",
                         Facade([text](auto& c) { c.AddAnnotation(text, yu::Symbol("v")); }),
                         {}});
    }
    support::LaunchEnvironment viewer;
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);
    // The capture has to be open before the cases run, since it is their traces that are compared
    // below.
    yp::ScopedTraceCapture trace("lmplugin/LmPluginManager:3");
    ExpectCommands(control, viewer.Log(), cases);
    // The list is exact and in the order of the cases. A trace from one of the five known kinds
    // would make it too long and fail the test.
    EXPECT_THAT(
        trace->Texts("lmplugin", "LmPluginManager"),
        ElementsAre("AddAnnotation invalid: Rectangle\n", "AddAnnotation invalid: \n",
                    "AddAnnotation invalid: addrect\n", "AddAnnotation invalid: rectangle \n"));
    Finish(control, viewer.Log());
}

// A kind outside the table would read as code 0, which removes every markup: it sends nothing.
TEST_F(CommandTest, DeleteAnnotationsSendsTheCodeOfItsKindAndNothingForAnUnknownKind) {
    // The shape scene is needed for the known kinds: RemoveMarkups is sent to the object that
    // GetFirstShapeScene answers.
    support::LaunchEnvironment viewer(kWithShapeScene);
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);
    // Builds the call for one kind. The symbol is captured by value, so the returned call can be
    // kept in the table and run later.
    const auto deleting = [](const char* kind) {
        const yu::Symbol text(kind);
        return Facade([text](auto& c) { c.DeleteAnnotations(text); });
    };
    yp::ScopedTraceCapture trace("lmplugin/LmPluginManager:3");
    // The three known kinds differ in the last argument alone: 0 for all, 1 for measurement and 2
    // for annotation. An unknown kind is refused before the scene is asked for, so even
    // GetFirstShapeScene is absent from its calls.
    ExpectCommands(control, viewer.Log(),
                   {
                       {"all",
                        deleting("all"),
                        {"world GetFirstShapeScene", "scene RemoveMarkups__Ib__Il false 0"}},
                       {"measurement",
                        deleting("measurement"),
                        {"world GetFirstShapeScene", "scene RemoveMarkups__Ib__Il false 1"}},
                       {"annotation",
                        deleting("annotation"),
                        {"world GetFirstShapeScene", "scene RemoveMarkups__Ib__Il false 2"}},
                       {"Measurement", deleting("Measurement"), {}},
                       {"markups", deleting("markups"), {}},
                       {"empty", deleting(""), {}},
                   });
    // The known kinds leave no trace here, and the empty kind is traced with nothing after the
    // colon and the space.
    EXPECT_THAT(
        trace->Texts("lmplugin", "LmPluginManager"),
        ElementsAre("DeleteAnnotations invalid: Measurement\n",
                    "DeleteAnnotations invalid: markups\n", "DeleteAnnotations invalid: \n"));
    Finish(control, viewer.Log());
}

// Each change completes on its own pair; the viewer completes them inside its answer, and a
// non-zero status is a failure.
TEST_F(CommandTest, AnnotationSetTableChangesReportTheirEnd) {
    // The number after the dollar sign is the position of the event among the call's arguments,
    // counted from 0. Create sends five texts before it, hence $5, Rename sends two, hence $2, and
    // Delete and Save send one, hence $1. A change of a signature has to move its number too. The
    // statuses are chosen so that 0 is seen to succeed and both 1 and -1 to fail.
    support::LaunchEnvironment viewer(R"(include default
object structure lmkapp::Structure
object table lmkapp::AnnoSetTable
answer world GetStructure -> @structure
answer structure GetAnnoSetTable -> @table
on control CreateAnnoSetTableEntry
    call $5 OnComplete 0
end
on table DeleteAnnoSetTableEntry
    call $1 OnComplete 0
end
on table RenameAnnoSetTableEntry
    call $2 OnComplete 1
end
on table SaveAnnoSetTableEntry
    call $1 OnComplete -1
end
)");
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);
    // Delete, rename and save look the table up anew each time, so these two calls come before
    // each of them. Create goes straight to the control and has no such prefix.
    const std::vector<std::string> findTable = {"world GetStructure", "structure GetAnnoSetTable"};
    ExpectCommands(
        control, viewer.Log(),
        {
            {"CreateAnnotation",
             Facade([](auto& c) {
                 // Five different texts, so that two arguments in the wrong order would show in
                 // the expected call. The report repeats the first of them alone.
                 c.CreateAnnotation(yu::Symbol("A1"), yu::Symbol("a"), yu::Symbol("b"),
                                    yu::Symbol("c"), yu::Symbol("d"));
             }),
             {"control CreateAnnoSetTableEntry__IS__IS__IS__IS__IS__IRlmkapp::AsyncEventIf "
              "\"A1\" \"a\" \"b\" \"c\" \"d\" <lmkapp::AsyncEventIf>"},
             "",
             {Report("AnnotationEvent", kCookie, "\"CREATE_ANNOTATION\" \"A1\" true")}},
            {"DeleteAnnotation",
             Facade([](auto& c) { c.DeleteAnnotation(yu::Symbol("A1")); }),
             Followed(findTable,
                      "table DeleteAnnoSetTableEntry__IS__IRlmkapp::AsyncEventIf \"A1\" "
                      "<lmkapp::AsyncEventIf>"),
             "",
             {Report("AnnotationEvent", kCookie, "\"DELETE_ANNOTATION\" \"A1\" true")}},
            {"RenameAnnotation reports the old name",
             Facade([](auto& c) { c.RenameAnnotation(yu::Symbol("A1"), yu::Symbol("B1")); }),
             Followed(findTable,
                      "table RenameAnnoSetTableEntry__IS__IS__IRlmkapp::AsyncEventIf \"A1\" \"B1\" "
                      "<lmkapp::AsyncEventIf>"),
             "",
             {Report("AnnotationEvent", kCookie, "\"RENAME_ANNOTATION\" \"A1\" false")}},
            {"SaveAnnotation",
             Facade([](auto& c) { c.SaveAnnotation(yu::Symbol("B1")); }),
             Followed(findTable,
                      "table SaveAnnoSetTableEntry__IS__IRlmkapp::AsyncEventIf \"B1\" "
                      "<lmkapp::AsyncEventIf>"),
             "",
             {Report("AnnotationEvent", kCookie, "\"SAVE_ANNOTATION\" \"B1\" false")}},
        });
    Finish(control, viewer.Log());
}

// The lookup stops at GetStructure, and no call on a table follows. The host still gets one report
// for each change, with false as its last value, so it is not left waiting. Create has no case
// here because it does not look for the structure.
TEST_F(CommandTest, AnnotationSetTableChangesWithoutContentFailAtOnce) {
    support::LaunchEnvironment viewer;
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);
    ExpectCommands(
        control, viewer.Log(),
        {
            {"DeleteAnnotation",
             Facade([](auto& c) { c.DeleteAnnotation(yu::Symbol("A1")); }),
             {"world GetStructure"},
             "",
             {Report("AnnotationEvent", kCookie, "\"DELETE_ANNOTATION\" \"A1\" false")}},
            {"RenameAnnotation",
             Facade([](auto& c) { c.RenameAnnotation(yu::Symbol("A1"), yu::Symbol("B1")); }),
             {"world GetStructure"},
             "",
             {Report("AnnotationEvent", kCookie, "\"RENAME_ANNOTATION\" \"A1\" false")}},
            {"SaveAnnotation",
             Facade([](auto& c) { c.SaveAnnotation(yu::Symbol("A1")); }),
             {"world GetStructure"},
             "",
             {Report("AnnotationEvent", kCookie, "\"SAVE_ANNOTATION\" \"A1\" false")}},
        });
    Finish(control, viewer.Log());
}

// Every registration is a servant of its own: the viewer reports a save to each, and each
// reports with its own request id.
TEST_F(CommandTest, EachAnnotationEventsRegistrationReportsWithItsRequestId) {
    // The viewer answers a registration by calling the servant it was just given, which is
    // argument $0. That lets the test see a save without a real one: the servant asks the entry
    // for its name and then completes the event.
    support::LaunchEnvironment viewer(R"(include default
object entry lmkapp::AnnoSetTableEntry
object done lmkapp::AsyncEvent
answer entry GetName -> "Review 2"
on world SetAnnotationSaveEvent
    call $0 OnSaveAnnotation @entry @done
end
)");
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);
    const auto registering = [](unsigned int requestId) {
        // The id is captured by value, so each registration keeps its own.
        return Facade([requestId](auto& c) { c.RegisterAnnotationEvents(requestId); });
    };
    // The order matters: the name is read before Complete is sent. These last two calls come from
    // the host's handling of the viewer's callback, not from the command itself, and they still
    // have to fall between the marks of the same case.
    const std::vector<std::string> registration = {
        "control GetWorld",
        "world SetAnnotationSaveEvent__IRlmkapp::AnnotationSaveEventIf "
        "<lmkapp::AnnotationSaveEventIf>",
        "entry GetName", "done Complete"};
    // The scenario calls the new servant alone, so the second case expects a single report with
    // 10. A servant shared by both registrations could show up here as a wrong id or an additional
    // report.
    ExpectCommands(
        control, viewer.Log(),
        {
            {"first",
             registering(9),
             registration,
             "",
             {Report("AnnotationEvents", kCookie, "\"SAVE_ANNOTATION\" \"Review 2\" \"\" 9")}},
            {"second",
             registering(10),
             registration,
             "",
             {Report("AnnotationEvents", kCookie, "\"SAVE_ANNOTATION\" \"Review 2\" \"\" 10")}},
        });
    Finish(control, viewer.Log());
}

}  // namespace
}  // namespace host_test
