// The flat functions of the window notices, parameters and library services, the viewables and
// views, the captures, clipboard and transfer reports, the annotations and the view and camera
// commands: each called once through the library with values of its own, against the calls
// the viewer must receive for it, its result and the callbacks it brings.

#include <string>

#include <gtest/gtest.h>

#include "flat_call_table.h"
#include "support/report_line.h"
#include "yu/file_system.h"

namespace host_test {
namespace {

// Drives the window, viewable, capture, annotation and camera functions through tables of expected
// calls, with a control for each test. Several rows prepare what a later one shows: a size is set
// before it is split, a parameter is filed before the load that reads it, and a capture is started
// before its upload is reported finished. Most of what is checked beyond plain forwarding is
// translation, such as colours, modes, sheet numbers and matrices. The capture test also removes
// the file that the library left on disk, using the path found in the viewer's log.
void* const kCookie = reinterpret_cast<void*>(0xf1a7);

// Passed to the capture and again to the report that ends it. The expected UploadFile callback
// spells the same address out, so the two have to change together.
const char* const kUploadUrl = "https://upload.example/flat";

// The library's version as the 2D group gives it, as the log writes a text.
std::string LibraryVersion() {
    // Starts as null so that the free below has a defined value even when the call fails and
    // writes nothing.
    char* version = nullptr;
    // The call returns a C truth value and hands the text over through the pointer. It works
    // without a control, as the null handle shows.
    const bool known = ctrlZDGetVersion(nullptr, &version) != 0;
    // The text is copied into its quoted, logged form before the original is freed; the other
    // order would read released memory. A failed call yields the quoted form of an empty text.
    const std::string shown = support::ReportValue(yu::Symbol(known ? version : ""));
    // The text was allocated by the library and therefore goes back through the library's own
    // function, not through free or delete.
    ctrlFreeString(version);
    return shown;
}

// The notices and the split window run on a control whose viewer shows two panes side by side.
TEST_F(FlatCallTest, WindowNoticesParametersAndLibraryServices) {
    // The split option in the configuration gives the viewer its second window, and without it the
    // window2 lines could not appear. This test also connects with ctrlWindowCreated2, where the
    // other tests in these tables use ctrlWindowCreated.
    ASSERT_NE(Connect(kCookie, &ctrlWindowCreated2, "flat-split",
                      {{"configoptions", "splitwindow=\"true\""}}),
              nullptr);
    // The first pane gets the rounded-down share and the second the rest, so no pixel is lost: 801
    // wide gives 400 and 401. Stacked at 30 percent, 600 high gives 180 and 420; side by side at
    // 25 percent, 801 gives 200 and 601. The filed "getetb" surfaces only in the row that sets
    // "src", as SetLoadETB false ahead of the FileOpen. ctrlWindowDestroy stands last because the
    // rows above need the control. LibraryVersion runs while the table is being built, before the
    // first row.
    ExpectCalls({
        {"ctrlWindowSize gives each pane its share",
         Flat([](ctrlHandle h) { return ctrlWindowSize(h, 801, 600); }),
         {"window SetWindowSize__Il__Il 400 600", "window2 SetWindowSize__Il__Il 401 600"},
         "false"},
        {"ctrlSetSplitWindow stacks the panes",
         Flat([](ctrlHandle h) { ctrlSetSplitWindow(h, 0, 30); }),
         {"window SetWindowSize__Il__Il 801 180", "window2 SetWindowSize__Il__Il 801 420"}},
        {"ctrlSetSplitWindow puts them side by side",
         Flat([](ctrlHandle h) { ctrlSetSplitWindow(h, 1, 25); }),
         {"window SetWindowSize__Il__Il 200 600", "window2 SetWindowSize__Il__Il 601 600"}},
        {"ctrlSetStringParam files a parameter that only the next load reads",
         Flat([](ctrlHandle h) { return ctrlSetStringParam(h, "getetb", "false"); }),
         {},
         "true"},
        {"ctrlSetExeName",
         Flat([](ctrlHandle h) { return ctrlSetExeName(h, "flat-viewer"); }),
         {},
         "true"},
        {"ctrlSetZedaViewControl", Flat([](ctrlHandle h) { ctrlSetZedaViewControl(h); }), {}},
        {"ctrlUpdateStringParam loads with the parameter set before, as a 2D control",
         Flat([](ctrlHandle h) { return ctrlUpdateStringParam(h, "src", "flat-source.ol"); }),
         {"control SetLoadETB__Ib false",
          "control FileOpen__IS__IS__IS__IS__IS__IS__IS__IRlmkapp::AsyncEventIf "
          "\"flat-source.ol\" \"\" \"\" \"\" \"\" \"\" \"\" <lmkapp::AsyncEventIf>",
          "control GetEmbedWindow", "world GetActiveView",
          "view GetRendererProgress__IRlmkapp::AsyncEventIf <lmkapp::AsyncEventIf>"},
         "true",
         {"ZedaLoadComplete", "LoadProgressChanged 40", "LoadProgressChanged 100"}},
        {"ctrlGetVersion",
         Flat([](ctrlHandle h) { return ctrlGetVersion(h); }),
         {},
         LibraryVersion()},
        {"ctrlFreeString",
         Flat([](ctrlHandle h) {
             // A text returned by ctrlGetVersion belongs to the caller, who has to give it back in
             // this way.
             ctrlFreeString(ctrlGetVersion(h));
             // Null is an accepted argument, so callers need no check of their own before freeing.
             ctrlFreeString(nullptr);
         }),
         {}},
        {"ctrlWindowDestroy", Flat([](ctrlHandle h) { return ctrlWindowDestroy(h); }), {}, "false"},
    });
}

// Two rows show a change of value. ctrlCreateView is called with 0 and the viewer must receive
// true, so the flag is turned round on the way. The language list is split at the comma and loses
// its brackets and quotes, but the blank after the comma stays: the viewer receives "fr" and "
// it".
TEST_F(FlatCallTest, ViewablesViewsAndDisplayLanguages) {
    ASSERT_NE(Connect(kCookie, &ctrlWindowCreated, "flat-viewables"), nullptr);
    // Raw strings are used where the text itself holds quotes. The languages come back as one
    // text, so its inner quotes appear escaped within the outer ones. The request numbers 15 and
    // 18 return in the callbacks, and ctrlGetLoadProgress, which has no number, is answered by the
    // two progress values 40 and 100.
    ExpectCalls({
        {"ctrlCreateView",
         Flat([](ctrlHandle h) { ctrlCreateView(h, 12, 0); }),
         {"control CreateView__Iul__Ib 12 true"}},
        {"ctrlGetDisplayLanguages",
         Flat([](ctrlHandle h) { return ctrlGetDisplayLanguages(h); }),
         {"world GetDisplayLanguages"},
         R"("[\"de\",\"en\"]")"},
        {"ctrlGetLoadProgress",
         Flat([](ctrlHandle h) { ctrlGetLoadProgress(h); }),
         {"world GetActiveView",
          "view GetRendererProgress__IRlmkapp::AsyncEventIf <lmkapp::AsyncEventIf>"},
         "-",
         {"LoadProgressChanged 40", "LoadProgressChanged 100"}},
        {"ctrlGetNumOfViewables",
         Flat([](ctrlHandle h) { return ctrlGetNumOfViewables(h); }),
         {"control GetNumOfViewables"},
         "13"},
        {"ctrlGetViewableName",
         Flat([](ctrlHandle h) { return ctrlGetViewableName(h, 14); }),
         {"control GetViewableName__Iul 14"},
         "\"Sheet 14\""},
        {"ctrlGetViewables",
         Flat([](ctrlHandle h) { ctrlGetViewables(h, 15); }),
         {"webapi GetViewables__IRwebapi::ViewablesRequest__Il <webapi::ViewablesRequest> 15"},
         "-",
         {"StartRequestViewables 15", "RequestViewables \"Sheet 1\" 15", "EndRequestViewables 15"}},
        {"ctrlLoadViewable",
         Flat([](ctrlHandle h) { ctrlLoadViewable(h, 16); }),
         {"control LoadViewable__Iul 16"}},
        {"ctrlSetActiveView",
         Flat([](ctrlHandle h) { ctrlSetActiveView(h, 17); }),
         {"control GetWebInterface", "plugin SetActiveView__Il 17"}},
        {"ctrlSetDisplayLanguage",
         Flat([](ctrlHandle h) { ctrlSetDisplayLanguage(h, R"(["fr", "it"])", 18); }),
         {R"(world SetDisplayLanguages__IQS__IRlmkapp::AsyncEventIf ["fr" " it"] )"
          "<lmkapp::AsyncEventIf>"},
         "-",
         {"SetDisplayLanguage \"ok\" 18"}},
    });
}

// The path that the viewer was given for the screen capture, which the host owns.
std::string ScreenCaptureFile(const support::ViewerLog& log) {
    // Goes through the log from its start and stops at the first screen capture, so a second
    // capture in the same test would not be found here.
    for (const support::CallRecord& call : log.Calls()) {
        // The logged selector carries the argument types behind the name, hence the matching
        // function in place of a plain comparison. The path is the fourth argument, after type,
        // width and height, so at least four must be present before it is read.
        if (support::SelectorMatches(call.selector, "CaptureScreen") && call.arguments.size() > 3) {
            // Arguments are logged with their quotes, which are no part of the path on disk.
            return support::Unquote(call.arguments[3]);
        }
    }
    // Reached when no capture was logged; the empty path lets the caller's removal check report
    // it.
    return "";
}

// ctrlCaptureView ends in an UploadFile callback named "CaptureView25", made from a fixed word and
// the request number 25. The next row reports that name as uploaded, which makes no loader call
// and brings the CaptureView callback instead. A name that belongs to no capture, such as "up-a",
// goes to the loader. The capture must therefore come before the report that settles it.
TEST_F(FlatCallTest, CapturesClipboardAndTransferReports) {
    ASSERT_NE(Connect(kCookie, &ctrlWindowCreated, "flat-captures"), nullptr);
    // The functions ending in 2 take a pointer to a status, and each of their four rows points at
    // a different element. They are used out of order, 30, 28, 29 and 27, so reading the start of
    // the array would give the wrong number in three of them.
    const short statuses[] = {27, 28, 29, 30};
    // File names are matched with stars, because the library chooses them at run time; only the
    // fixed part and the type at the end can be written down.
    ExpectCalls({
        {"ctrlCancelPendingDownloads",
         Flat([](ctrlHandle h) { return ctrlCancelPendingDownloads(h); }),
         {"world GetFirstShapeScene", "scene RemoveUnloadedShapeInstances"},
         "true"},
        {"ctrlCaptureScreen",
         Flat([](ctrlHandle h) { ctrlCaptureScreen(h, "png", 21, 22); }),
         {"control CaptureScreen__IS__Il__Il__IS__IRlmkapp::AsyncEventIf \"png\" 21 22 "
          "\"*Orvek*png\" <lmkapp::AsyncEventIf>"},
         "-",
         {"SaveScreenShot true \"*Orvek*png\""}},
        {"ctrlCaptureView",
         Flat([](ctrlHandle h) { ctrlCaptureView(h, "bmp", 23, 24, kUploadUrl, 25); }),
         {"world GetActiveView",
          "view SaveImage__IS__Il__Il__Il__IRlmkapp::AsyncEventIf \"*Orvek*bmp\" 23 24 0 "
          "<lmkapp::AsyncEventIf>"},
         "-",
         {"UploadFile \"https://upload.example/flat\" \"\" \"*Orvek*bmp\" \"CaptureView25\""}},
        {"ctrlFinishedUpload settles the capture it names",
         Flat([](ctrlHandle h) { return ctrlFinishedUpload(h, 99, kUploadUrl, "CaptureView25"); }),
         {},
         "true",
         {"CaptureView \"ok\" 25"}},
        {"ctrlFinishedUpload",
         Flat([](ctrlHandle h) {
             // Without a status the loader is told -1. The number 99 is passed in these reports
             // but is not part of the expected loader call.
             return ctrlFinishedUpload(h, 99, "https://up.example/a", "up-a");
         }),
         {"loader UploadFinished__IS__IS__Is \"https://up.example/a\" \"up-a\" -1"},
         "true"},
        {"ctrlFinishedUpload2",
         Flat([&statuses](ctrlHandle h) {
             // The status is read through the pointer and sent by value, so the log shows 30 where
             // the form without a status shows -1.
             return ctrlFinishedUpload2(h, 99, "https://up.example/b", "up-b", &statuses[3]);
         }),
         {"loader UploadFinished__IS__IS__Is \"https://up.example/b\" \"up-b\" 30"},
         "true"},
        {"ctrlFailedUpload",
         Flat([](ctrlHandle h) { return ctrlFailedUpload(h, 99, "https://up.example/c", "up-c"); }),
         {"loader UploadFailed__IS__IS__Is \"https://up.example/c\" \"up-c\" -1"},
         "true"},
        {"ctrlFailedUpload2",
         Flat([&statuses](ctrlHandle h) {
             // Element 1, which is 28, must arrive; the address and the name keep the order they
             // have in the flat call.
             return ctrlFailedUpload2(h, 99, "https://up.example/d", "up-d", &statuses[1]);
         }),
         {"loader UploadFailed__IS__IS__Is \"https://up.example/d\" \"up-d\" 28"},
         "true"},
        {"ctrlUploadProgress",
         Flat([](ctrlHandle h) { return ctrlUploadProgress(h, "up-e", 31); }),
         {"loader UploadProgress__Il__IS 31 \"up-e\""},
         "true"},
        {"ctrlDownloadProgress",
         Flat([](ctrlHandle h) { return ctrlDownloadProgress(h, "down-a", 26); }),
         {"loader DownloadProgress__Il__IS 26 \"down-a\""},
         "true"},
        {"ctrlFinishedDownload",
         Flat([](ctrlHandle h) {
             // Reports on downloads leave the address out: the loader gets the name "down-b" and
             // -1, where an upload report carries both address and name.
             return ctrlFinishedDownload(h, 99, "https://down.example/b", "down-b");
         }),
         {"loader DownloadFinished__IS__Is \"down-b\" -1"},
         "true"},
        {"ctrlFinishedDownload2",
         Flat([&statuses](ctrlHandle h) {
             return ctrlFinishedDownload2(h, 99, "https://down.example/c", "down-c", &statuses[2]);
         }),
         {"loader DownloadFinished__IS__Is \"down-c\" 29"},
         "true"},
        {"ctrlFailedDownload",
         Flat([](ctrlHandle h) {
             // In place of the address the loader is given a fixed text that names the origin of
             // the failure, followed by the name and -1.
             return ctrlFailedDownload(h, 99, "https://down.example/d", "down-d");
         }),
         {"loader DownloadFailed__IS__IS__Is \"ProtocolHandler::DownloadFailed\" \"down-d\" -1"},
         "true"},
        {"ctrlFailedDownload2",
         Flat([&statuses](ctrlHandle h) {
             // The same fixed text as in the form without a status, with 27 from element 0 as the
             // last argument.
             return ctrlFailedDownload2(h, 99, "https://down.example/e", "down-e", &statuses[0]);
         }),
         {"loader DownloadFailed__IS__IS__Is \"ProtocolHandler::DownloadFailed\" \"down-e\" 27"},
         "true"},
        {"ctrlCopyToClipboard",
         Flat([](ctrlHandle h) { ctrlCopyToClipboard(h); }),
         {"control CopyToClipboard"}},
        {"ctrlCopyToClipBoardWithUrl",
         Flat([](ctrlHandle h) { ctrlCopyToClipBoardWithUrl(h, "https://clip.example/a"); }),
         {"control CopyToClipboardWithUrl__IS \"https://clip.example/a\""}},
    });
    // Taken after the table has run, as the call is in the log only then. The table itself knows
    // the name merely as a pattern, which is not enough to delete the file.
    const std::string screen = ScreenCaptureFile(Log());
    // Does two jobs: it clears the file away and fails the test if there was none to remove. The
    // path goes into the message, since it differs from run to run.
    EXPECT_TRUE(yu::FileSystem::Unlink(screen, false)) << "the host's file " << screen;
}

// Annotation commands take three routes: some go to the control or the web interface directly, one
// removes markups from the scene, and deleting, renaming and saving work on a table that is
// fetched first.
TEST_F(FlatCallTest, Annotations) {
    ASSERT_NE(Connect(kCookie, &ctrlWindowCreated, "flat-annotations"), nullptr);
    // The table is fetched anew in each of the three rows that use it, so this pair is not limited
    // to the first of them as the selection lookup is.
    const std::vector<std::string> table = {"world GetStructure", "structure GetAnnoSetTable"};
    // Builds the three lines of such a row. It is called while the rows are being put together, so
    // the reference to the local list is still good.
    auto onTable = [&table](const std::string& call) {
        // Works on a copy; appending to the shared list would carry the call of one row into the
        // next.
        std::vector<std::string> calls = table;
        calls.push_back(call);
        return calls;
    };
    // Colours become whole numbers here: "ff0000" is 255 * 65536 = 16711680 and "00ff00" is 255 *
    // 256 = 65280. "leaderline" is translated to "addleaderarrow", and "measurement" to the number
    // 1. The callback of a rename carries the old name, "anno-g", and the row expects it to report
    // false, so a failure passes through as well. Registering for events brings one straight away,
    // which is why "entry GetName" is listed in that row.
    ExpectCalls({
        {"ctrlAddAnnotation",
         Flat([](ctrlHandle h) { ctrlAddAnnotation(h, "leaderline", "note-a"); }),
         {"control AddAnnotation__IS__IS \"addleaderarrow\" \"note-a\""}},
        {"ctrlAddAnnotationLabel",
         Flat([](ctrlHandle h) { ctrlAddAnnotationLabel(h, "label-b", 32, "ff0000", "00ff00"); }),
         {"control AddAnnotationLabel__IS__Il__Il__Il \"label-b\" 32 16711680 65280"}},
        {"ctrlAddAnnotationLabel2",
         Flat([](ctrlHandle h) { ctrlAddAnnotationLabel2(h, "label-c", 1.5, 2.5, 3.5); }),
         {"webapi AddAnnotationLabel__IS__Id__Id__Id \"label-c\" 1.5 2.5 3.5"}},
        {"ctrlCreateAnnotation",
         Flat([](ctrlHandle h) { ctrlCreateAnnotation(h, "anno-d", "d1", "d2", "d3", "d4"); }),
         {"control CreateAnnoSetTableEntry__IS__IS__IS__IS__IS__IRlmkapp::AsyncEventIf "
          "\"anno-d\" \"d1\" \"d2\" \"d3\" \"d4\" <lmkapp::AsyncEventIf>"},
         "-",
         {"AnnotationEvent \"CREATE_ANNOTATION\" \"anno-d\" true"}},
        {"ctrlDeleteAnnotation",
         Flat([](ctrlHandle h) { ctrlDeleteAnnotation(h, "anno-e"); }),
         onTable("table DeleteAnnoSetTableEntry__IS__IRlmkapp::AsyncEventIf \"anno-e\" "
                 "<lmkapp::AsyncEventIf>"),
         "-",
         {"AnnotationEvent \"DELETE_ANNOTATION\" \"anno-e\" true"}},
        {"ctrlDeleteAnnotations",
         Flat([](ctrlHandle h) { ctrlDeleteAnnotations(h, "measurement"); }),
         {"world GetFirstShapeScene", "scene RemoveMarkups__Ib__Il false 1"}},
        {"ctrlDeleteSelectedAnnotations",
         Flat([](ctrlHandle h) { ctrlDeleteSelectedAnnotations(h); }),
         {"control DeleteSelectedAnnotations"}},
        {"ctrlGetAnnotationName",
         Flat([](ctrlHandle h) { return ctrlGetAnnotationName(h, 33); }),
         {"webapi GetAnnotationSetName__Iul 33"},
         "\"Set 33\""},
        {"ctrlGetNumOfAnnotations",
         Flat([](ctrlHandle h) { return ctrlGetNumOfAnnotations(h); }),
         {"webapi GetNumberOfAnnotationSets"},
         "34"},
        {"ctrlLoadAnnotation",
         Flat([](ctrlHandle h) { ctrlLoadAnnotation(h, "set-f"); }),
         {"webapi LoadAnnotationSet__IS \"set-f\""}},
        {"ctrlRegisterAnnotationEvents",
         Flat([](ctrlHandle h) { ctrlRegisterAnnotationEvents(h, 35); }),
         {"control GetWorld",
          "world SetAnnotationSaveEvent__IRlmkapp::AnnotationSaveEventIf "
          "<lmkapp::AnnotationSaveEventIf>",
          "entry GetName"},
         "-",
         {"AnnotationEvents \"SAVE_ANNOTATION\" \"Markups\" \"\" 35"}},
        {"ctrlRenameAnnotation",
         Flat([](ctrlHandle h) { ctrlRenameAnnotation(h, "anno-g", "anno-h"); }),
         onTable("table RenameAnnoSetTableEntry__IS__IS__IRlmkapp::AsyncEventIf \"anno-g\" "
                 "\"anno-h\" <lmkapp::AsyncEventIf>"),
         "-",
         {"AnnotationEvent \"RENAME_ANNOTATION\" \"anno-g\" false"}},
        {"ctrlSaveAnnotation",
         Flat([](ctrlHandle h) { ctrlSaveAnnotation(h, "anno-i"); }),
         onTable("table SaveAnnoSetTableEntry__IS__IRlmkapp::AsyncEventIf \"anno-i\" "
                 "<lmkapp::AsyncEventIf>"),
         "-",
         {"AnnotationEvent \"SAVE_ANNOTATION\" \"anno-i\" true"}},
    });
}

// Six move functions share MoveDirection and six rotate functions share RotateView, told apart by
// a number from 0 to 5. Left, right, up and down are 0 to 3 in both; 4 and 5 are forward and
// backward for moves, clockwise and counter-clockwise for rotations. Sheets count from 1 outside
// and from 0 in the viewer, so setting 40 sends 39.
TEST_F(FlatCallTest, ViewAndCamera) {
    ASSERT_NE(Connect(kCookie, &ctrlWindowCreated, "flat-view"), nullptr);
    // Comes first in the rows that work on the view itself. The view is asked for again each time,
    // so these rows can be reordered freely.
    const std::string view = "world GetActiveView";
    // A location is sixteen numbers, row by row. In "0 0 1 7 1 0 0 8 0 1 0 9 0 0 0 1" the fourth
    // number of the first three rows is the position; the viewer receives the nine others of those
    // rows and then 7 8 9, and the last row is dropped. "zoomtowindow" becomes "flytorectangle",
    // while "walk" and "hidden-line" stay as they are. The type "bmp" for printing is taken from
    // the end of the file name. The spin centre text ends in a blank, which is part of the result.
    ExpectCalls({
        {"ctrlGetCurrentSheet",
         Flat([](ctrlHandle h) { return ctrlGetCurrentSheet(h); }),
         {"control GetCurrentSheet"},
         "5"},
        {"ctrlGetNumberOfSheets",
         Flat([](ctrlHandle h) { return ctrlGetNumberOfSheets(h); }),
         {"control GetNumberOfSheets"},
         "36"},
        {"ctrlGetOrthographicWidth",
         Flat([](ctrlHandle h) { return ctrlGetOrthographicWidth(h); }),
         {view, "view GetOrthographicProjection__Od"},
         "2.75"},
        {"ctrlGetPerspectiveHFOV",
         Flat([](ctrlHandle h) { return ctrlGetPerspectiveHFOV(h); }),
         {view, "view GetPerspectiveProjection__Od"},
         "37.5"},
        {"ctrlGetSpinCenter",
         Flat([](ctrlHandle h) { return ctrlGetSpinCenter(h); }),
         {view, "view GetSpinCenter__ORyg::DPoint3D"},
         "\"1 2.5 -3 \""},
        {"ctrlGetViewLocation",
         Flat([](ctrlHandle h) { return ctrlGetViewLocation(h); }),
         {view, "view GetLocation__ORyg::Location"},
         "\"0 -1 0 10 1 0 0 20.5 0 0 1 -30 0 0 0 1\""},
        {"ctrlGetViewOrientation",
         Flat([](ctrlHandle h) { return ctrlGetViewOrientation(h); }),
         {view, "view IsOrthographic", "view IsPerspective"},
         "\"perspective\""},
        {"ctrlMoveLeft",
         Flat([](ctrlHandle h) { ctrlMoveLeft(h, 0.5); }),
         {"control MoveDirection__Il__Id 0 0.5"}},
        {"ctrlMoveRight",
         Flat([](ctrlHandle h) { ctrlMoveRight(h, 1.5); }),
         {"control MoveDirection__Il__Id 1 1.5"}},
        {"ctrlMoveUp",
         Flat([](ctrlHandle h) { ctrlMoveUp(h, 2.5); }),
         {"control MoveDirection__Il__Id 2 2.5"}},
        {"ctrlMoveDown",
         Flat([](ctrlHandle h) { ctrlMoveDown(h, 3.5); }),
         {"control MoveDirection__Il__Id 3 3.5"}},
        {"ctrlMoveForward",
         Flat([](ctrlHandle h) { ctrlMoveForward(h, 4.5); }),
         {"control MoveDirection__Il__Id 4 4.5"}},
        {"ctrlMoveBackward",
         Flat([](ctrlHandle h) { ctrlMoveBackward(h, 5.5); }),
         {"control MoveDirection__Il__Id 5 5.5"}},
        {"ctrlPrepareForPrint",
         Flat([](ctrlHandle h) { return ctrlPrepareForPrint(h, "flat-print.bmp", 38, 39); }),
         {"control SaveScreenGrab__IS__Il__Il__IS \"bmp\" 38 39 \"flat-print.bmp\""},
         "true"},
        {"ctrlRotateLeft",
         Flat([](ctrlHandle h) { ctrlRotateLeft(h, -10); }),
         {"control RotateView__Il__Id 0 -10"}},
        {"ctrlRotateRight",
         Flat([](ctrlHandle h) { ctrlRotateRight(h, -20); }),
         {"control RotateView__Il__Id 1 -20"}},
        {"ctrlRotateUp",
         Flat([](ctrlHandle h) { ctrlRotateUp(h, -30); }),
         {"control RotateView__Il__Id 2 -30"}},
        {"ctrlRotateDown",
         Flat([](ctrlHandle h) { ctrlRotateDown(h, -40); }),
         {"control RotateView__Il__Id 3 -40"}},
        {"ctrlRotateClockwise",
         Flat([](ctrlHandle h) { ctrlRotateClockwise(h, -50); }),
         {"control RotateView__Il__Id 4 -50"}},
        {"ctrlRotateCounterClockwise",
         Flat([](ctrlHandle h) { ctrlRotateCounterClockwise(h, -60); }),
         {"control RotateView__Il__Id 5 -60"}},
        {"ctrlSetCurrentSheet",
         Flat([](ctrlHandle h) { ctrlSetCurrentSheet(h, 40); }),
         {"control SetCurrentSheet__Il 39"}},
        {"ctrlSetMode",
         Flat([](ctrlHandle h) { ctrlSetMode(h, "zoomtowindow"); }),
         {"control SetMode__IS \"flytorectangle\""}},
        {"ctrlSetNavMethod",
         Flat([](ctrlHandle h) { ctrlSetNavMethod(h, "walk"); }),
         {view, "view SetNavMethod__IS \"walk\""}},
        {"ctrlSetOrthographicWidth",
         Flat([](ctrlHandle h) { ctrlSetOrthographicWidth(h, 41.5); }),
         {view, "view SetOrthographicProjection__Id 41.5"}},
        {"ctrlSetPerspectiveHFOV",
         Flat([](ctrlHandle h) { ctrlSetPerspectiveHFOV(h, 42.5); }),
         {view, "view SetPerspectiveProjection__Id 42.5"}},
        {"ctrlSetRenderMode",
         Flat([](ctrlHandle h) { ctrlSetRenderMode(h, "hidden-line"); }),
         {"control SetRenderMode__IS \"hidden-line\""}},
        {"ctrlSetSpinCenter",
         Flat([](ctrlHandle h) { ctrlSetSpinCenter(h, 4, 5.5, -6); }),
         {"control SetSpinCenter__Id__Id__Id 4 5.5 -6"}},
        {"ctrlSetViewLocation",
         Flat([](ctrlHandle h) { ctrlSetViewLocation(h, "0 0 1 7 1 0 0 8 0 1 0 9 0 0 0 1"); }),
         {view, "view SetLocation__IRyg::Location (0 0 1 1 0 0 0 1 0 7 8 9)"}},
        {"ctrlSetViewOrientation",
         Flat([](ctrlHandle h) { ctrlSetViewOrientation(h, "orthographic"); }),
         {view, "view SetOrthographicProjection__Id 1"}},
        {"ctrlZoomToAll",
         Flat([](ctrlHandle h) { ctrlZoomToAll(h, 43); }),
         {"webapi ZoomToAll__Il 43"}},
        {"ctrlZoomToInstance",
         Flat([](ctrlHandle h) { ctrlZoomToInstance(h, "/zoom"); }),
         {"control ZoomToInstance__IS \"/zoom\""}},
        {"ctrlZoomToSelected",
         Flat([](ctrlHandle h) { ctrlZoomToSelected(h, 44); }),
         {"webapi ZoomToSelected__Il 44"}},
    });
}

}  // namespace
}  // namespace host_test
