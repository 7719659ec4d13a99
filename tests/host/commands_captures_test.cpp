// Captures, clipboard and transfer reports: the screen and view capture roads with their
// files, the kinds of view that save an image, captures that cannot start, and the host's
// transfer reports on their way to the viewer, before and after the shutdown.

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "command_table.h"
#include "yp/environment.h"
#include "yu/file_system.h"

namespace host_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

void* const kCookie = reinterpret_cast<void*>(0x5104);

// Both the commands and the expected lines use this text, so a case also shows that the address is
// handed on unchanged.
const char* const kUploadUrl = "https://example.org/upload";

// The default scenario in which the viewer completes a capture's pair, its fifth value, as the
// capture arrives.
std::string CompletedAtOnce(const std::string& objectAndSelector) {
    return "include default\non " + objectAndSelector + "\n    call $4 OnComplete 0\nend\n";
}

// Goes through ReportValue as a symbol, so an expected path is written by the same routine as a
// command's result.
std::string Quoted(const std::string& text) {
    return support::ReportValue(yu::Symbol(text));
}

// A folder of the test's own as the process's temporary folder while it lives, named by the
// variables of both systems: the capture files that other processes make in the shared folder
// stay out of what the test sees.
class OwnTemporaryFolder {
  public:
    OwnTemporaryFolder() : m_path(yu::FileSystem::MkTempDir("capturetest")) {
        EXPECT_FALSE(m_path.empty());
        for (const char* name : kVariables) {
            m_saved.push_back(yp::Environment::Get(name));
            yp::Environment::Set(name, m_path);
        }
    }
    ~OwnTemporaryFolder() {
        for (std::size_t i = 0; i < m_saved.size(); ++i) {
            if (m_saved[i].empty()) {
                yp::Environment::Unset(kVariables[i]);
            } else {
                yp::Environment::Set(kVariables[i], m_saved[i]);
            }
        }
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::u8path(m_path), ignored);
    }
    OwnTemporaryFolder(const OwnTemporaryFolder&) = delete;
    OwnTemporaryFolder& operator=(const OwnTemporaryFolder&) = delete;

  private:
    static constexpr const char* kVariables[] = {"TMPDIR", "TMP", "TEMP"};
    std::string m_path;
    std::vector<std::string> m_saved;
};

// The capture files in the temporary folder.
std::set<std::string> CaptureFiles() {
    std::set<std::string> files;
    const auto folder = std::filesystem::u8path(yu::FileSystem::GetTempDirectory());
    // Looks at the folder's own entries and not into subfolders. This form of the iterator throws
    // if the folder cannot be read, which fails the test.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().u8string();
        // Searching backwards from position 0 can match at the very start alone, so this tests for
        // a prefix.
        if (entry.is_regular_file() && name.rfind("Orvek", 0) == 0) {
            files.insert(entry.path().u8string());
        }
    }
    return files;
}

// The capture files made since `before` was taken; those of earlier tests may go meanwhile.
std::set<std::string> CaptureFilesSince(const std::set<std::string>& before) {
    std::set<std::string> made;
    for (const std::string& file : CaptureFiles()) {
        if (before.count(file) == 0) {
            made.insert(file);
        }
    }
    return made;
}

// False for a folder as well as for a missing path.
bool Exists(const std::string& path) {
    return std::filesystem::is_regular_file(std::filesystem::u8path(path));
}

// A file of the temporary folder itself, named Orvek..., with the format as its extension.
void ExpectCaptureFile(const std::string& path, const std::string& format) {
    const std::string folder = yu::FileSystem::GetTempDirectory();
    const auto file = std::filesystem::u8path(path);
    // The folders are compared as paths, element by element, so the temporary folder's text must
    // come without a trailing separator.
    EXPECT_EQ(file.parent_path(), std::filesystem::u8path(folder)) << path;
    EXPECT_EQ(file.filename().u8string().rfind("Orvek", 0), 0u) << path;
    // The extension of a path includes its dot, so the dot is added to the format.
    EXPECT_EQ(file.extension().u8string(), "." + format) << path;
    EXPECT_TRUE(Exists(path)) << path;
}

// The size is fixed at 800 by 600 and appears again in SaveImageCall, so the two must change
// together. The lambda keeps the format as a bare pointer, so the text must live until the call
// has run; the tests pass literals.
FacadeCall CaptureView(const char* format, unsigned int requestId) {
    return Facade([format, requestId](auto& c) {
        c.CaptureView(yu::Symbol(format), 800, 600, yu::Symbol(kUploadUrl), requestId);
    });
}

// The transfer id decides where the report goes. The word CaptureView followed by the id of a
// pending request settles that capture, and other ids are passed on to the viewer's loader.
FacadeCall FinishedUpload(const char* transferId, short status) {
    return Facade([transferId, status](auto& c) {
        c.FinishedUpload(yu::Symbol(kUploadUrl), yu::Symbol(transferId), status);
    });
}

FacadeCall FailedUpload(const char* transferId, short status) {
    return Facade([transferId, status](auto& c) {
        c.FailedUpload(yu::Symbol(kUploadUrl), yu::Symbol(transferId), status);
    });
}

std::string SaveImageCall(const std::string& view, const std::string& path) {
    return view + " SaveImage__IS__Il__Il__Il__IRlmkapp::AsyncEventIf " + Quoted(path) +
           " 800 600 0 <lmkapp::AsyncEventIf>";
}

// The path that the last call of the selector gave the viewer as its argument of that index.
std::string PathOf(const support::ViewerLog& log, const char* selector, std::size_t index) {
    // The loop does not stop at the first match, so the latest call wins. The result stays empty
    // if no call has the selector and enough arguments.
    std::string path;
    for (const auto& call : log.Calls()) {
        if (support::SelectorMatches(call.selector, selector) && call.arguments.size() > index) {
            path = support::Unquote(call.arguments[index]);
        }
    }
    return path;
}

// The screen file is the host's once reported: it outlives the control.
TEST_F(CommandTest, AScreenCaptureHandsItsFileToTheHost) {
    support::LaunchEnvironment viewer(CompletedAtOnce("control CaptureScreen"));
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);
    const CommandEffects capture =
        Effects(control, viewer.Log(),
                Facade([](auto& c) { c.CaptureScreen(yu::Symbol("png"), 640, 480); }));
    // The control makes up the file name, so the test learns it from the log. The path is the
    // fourth argument of CaptureScreen, index 3.
    const std::string path = PathOf(viewer.Log(), "CaptureScreen", 3);
    EXPECT_THAT(capture.viewerCalls,
                ElementsAre("control CaptureScreen__IS__Il__Il__IS__IRlmkapp::AsyncEventIf \"png\" "
                            "640 480 " +
                            Quoted(path) + " <lmkapp::AsyncEventIf>"));
    EXPECT_THAT(capture.reports,
                ElementsAre(Report("SaveScreenShot", kCookie, "true " + Quoted(path))));
    // The comparison above takes its path from the log, so it would hold for any path. This checks
    // the path itself and that the file exists.
    ExpectCaptureFile(path, "png");
    Finish(control, viewer.Log());
    // Done after the control has stopped, to show that stopping leaves the file alone. It also
    // clears the file away, which nothing else in this test does.
    EXPECT_TRUE(yu::FileSystem::Unlink(path, false)) << "the host's file is still there";
}

// A screen capture that the viewer fails leaves no file behind.
TEST_F(CommandTest, AFailedScreenCaptureRemovesItsFile) {
    support::LaunchEnvironment viewer(
        "include default\non control CaptureScreen\n    call $4 OnComplete 1\nend\n");
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);
    const CommandEffects capture =
        Effects(control, viewer.Log(),
                Facade([](auto& c) { c.CaptureScreen(yu::Symbol("png"), 640, 480); }));
    // A failure is reported with an empty path, so the host is not given the name of a file that
    // is gone.
    EXPECT_THAT(capture.reports, ElementsAre(Report("SaveScreenShot", kCookie, "false \"\"")));
    const std::string path = PathOf(viewer.Log(), "CaptureScreen", 3);
    // Without this check an empty path would let the next expectation pass with nothing proved
    // about the file.
    ASSERT_FALSE(path.empty());
    EXPECT_FALSE(yu::FileSystem::Unlink(path, false)) << "the failed capture's file is gone";
    Finish(control, viewer.Log());
}

// The view's file goes to the host for upload; the host's report that names the request settles
// the capture once, whatever its status. The files go with the control.
TEST_F(CommandTest, AViewCaptureIsUploadedByTheHostAndSettledByItsUploadReport) {
    support::LaunchEnvironment viewer(CompletedAtOnce("view SaveImage"));
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);
    std::vector<std::string> paths;
    // Both captures are saved by the viewer and then left waiting for their upload, so two
    // requests are pending when the reports below arrive.
    for (const unsigned int requestId : {42u, 43u}) {
        SCOPED_TRACE(requestId);
        const CommandEffects capture =
            Effects(control, viewer.Log(), CaptureView("png", requestId));
        paths.push_back(PathOf(viewer.Log(), "SaveImage", 0));
        EXPECT_THAT(capture.viewerCalls,
                    ElementsAre("world GetActiveView", SaveImageCall("view", paths.back())));
        // The last value is the transfer id, such as CaptureView42 for request 42. The host has to
        // give it back in its upload report, since that is how the capture is found again.
        EXPECT_THAT(capture.reports,
                    ElementsAre(Report("UploadFile", kCookie,
                                       Quoted(kUploadUrl) + " \"\" " + Quoted(paths.back()) +
                                           " \"CaptureView" + std::to_string(requestId) + "\"")));
        ExpectCaptureFile(paths.back(), "png");
    }
    // Two captures that are pending together must not write to the same file.
    EXPECT_NE(paths[0], paths[1]);
    // The order of the cases matters. The first report settles request 42 and sends nothing to the
    // viewer. The same report again finds no pending capture and goes to the loader like any other
    // upload. Request 43 fails with status 0, because the method that is called decides the
    // outcome and not the number.
    ExpectCommands(control, viewer.Log(),
                   {
                       {"the upload report names the request",
                        FinishedUpload("CaptureView42", 200),
                        {},
                        "",
                        {Report("CaptureView", kCookie, "\"ok\" 42")}},
                       {"a second report of it goes to the viewer",
                        FinishedUpload("CaptureView42", 200),
                        {"loader UploadFinished__IS__IS__Is " + Quoted(kUploadUrl) +
                         " \"CaptureView42\" 200"}},
                       {"a failed upload fails the capture whatever its status",
                        FailedUpload("CaptureView43", 0),
                        {},
                        "",
                        {Report("CaptureView", kCookie, "\"fail\" 43")}},
                   });
    Finish(control, viewer.Log());
    // Looked at after the stop, because the control removes these files itself. A screen capture's
    // file, by contrast, stays with the host.
    for (const std::string& path : paths) {
        EXPECT_FALSE(Exists(path)) << path;
    }
}

TEST_F(CommandTest, AViewCaptureSavesThroughTheKindOfTheActiveView) {
    const OwnTemporaryFolder temporary;
    struct ViewKind {
        const char* interfaceName;
        bool saves;
    };
    for (const ViewKind& kind :
         {ViewKind{"lmkapp::DrawingView", true}, ViewKind{"lmkapp::ImageView", true},
          ViewKind{"lmkapp::IllustrationView", false}}) {
        SCOPED_TRACE(kind.interfaceName);
        support::LaunchEnvironment viewer(std::string("include default\nobject active ") +
                                          kind.interfaceName +
                                          "\nanswer world GetActiveView -> @active\n");
        lmlib::QuarnManager* control = Connect(kCookie, viewer);
        ASSERT_NE(control, nullptr);
        const auto filesBefore = CaptureFiles();
        const CommandEffects capture = Effects(control, viewer.Log(), CaptureView("bmp", 7));
        if (kind.saves) {
            EXPECT_THAT(capture.viewerCalls,
                        ElementsAre("world GetActiveView",
                                    SaveImageCall("active", PathOf(viewer.Log(), "SaveImage", 0))));
            EXPECT_THAT(capture.reports, IsEmpty()) << "the viewer has not completed it";
        } else {
            EXPECT_THAT(capture.viewerCalls, ElementsAre("world GetActiveView"));
            EXPECT_THAT(capture.reports, ElementsAre(Report("CaptureView", kCookie, "\"fail\" 7")));
            EXPECT_THAT(CaptureFilesSince(filesBefore), IsEmpty());
        }
        Finish(control, viewer.Log());
    }
}

// The format becomes part of a file name: only a short run of letters and digits is taken, and
// any other text fails the capture at once, with no file and nothing sent.
TEST_F(CommandTest, ACaptureWithAFormatThatIsNoPlainExtensionFailsAtOnce) {
    const OwnTemporaryFolder temporary;
    support::LaunchEnvironment viewer;
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);
    std::vector<CommandCase> cases;
    unsigned int requestId = 100;
    for (const char* format :
         {"", "p.ng", "png ", "../png", "png/x", "..\\png", "jpeg20000", "png\x01"}) {
        const yu::Symbol text(format);
        cases.push_back({std::string("screen, format '") + format + "'",
                         Facade([text](auto& c) { c.CaptureScreen(text, 10, 10); }),
                         {},
                         "",
                         {Report("SaveScreenShot", kCookie, "false \"\"")}});
        cases.push_back(
            {std::string("view, format '") + format + "'",
             CaptureView(format, requestId),
             {},
             "",
             {Report("CaptureView", kCookie, "\"fail\" " + std::to_string(requestId))}});
        ++requestId;
    }
    const auto filesBefore = CaptureFiles();
    ExpectCommands(control, viewer.Log(), cases);
    EXPECT_THAT(CaptureFilesSince(filesBefore), IsEmpty());
    Finish(control, viewer.Log());
}

// A viewer that never gives its embedded control: the control is attached, so the captures
// report their failure at once, and nothing is made.
TEST_F(CommandTest, WithoutTheEmbeddedControlCapturesFailAtOnce) {
    const OwnTemporaryFolder temporary;
    support::LaunchEnvironment viewer(
        "include default\nanswer kernel GetEmbeddedControl -> null\n");
    lmlib::QuarnManager* control = StartControl(kCookie);
    ASSERT_NE(control, nullptr);
    HandOver(control);
    ASSERT_TRUE(viewer.Log().WaitForCall("GetEmbeddedControl", kPatience)) << LogText(viewer.Log());
    const auto filesBefore = CaptureFiles();
    m_host.Run([control] {
        control->CaptureScreen(yu::Symbol("png"), 10, 10);
        control->CaptureView(yu::Symbol("png"), 10, 10, yu::Symbol(kUploadUrl), 5);
    });
    EXPECT_FALSE(m_host.Run([control] { return control->CancelPendingDownloads(); }));
    EXPECT_THAT(HostCallbacks::Lines(), ElementsAre(Report("SaveScreenShot", kCookie, "false \"\""),
                                                    Report("CaptureView", kCookie, "\"fail\" 5")));
    EXPECT_THAT(CaptureFilesSince(filesBefore), IsEmpty());
    EXPECT_TRUE(Stop(control));
    EXPECT_TRUE(ViewerEnded(viewer.Log())) << LogText(viewer.Log());
    for (const auto& call : viewer.Log().Calls()) {
        EXPECT_FALSE(support::SelectorMatches(call.selector, "CaptureScreen") ||
                     support::SelectorMatches(call.selector, "GetActiveView"))
            << call.selector;
    }
}

TEST_F(CommandTest, ClipboardCancelAndTransferReportsReachTheViewer) {
    // CancelPendingDownloads needs the shape scene: it sends its request there and then answers
    // true.
    support::LaunchEnvironment viewer(kWithShapeScene);
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);
    const std::string url = Quoted(kUploadUrl);
    ExpectCommands(
        control, viewer.Log(),
        {
            {"CopyToClipboard",
             Facade([](auto& c) { c.CopyToClipboard(); }),
             {"control CopyToClipboard"}},
            {"CopyToClipBoardWithUrl",
             Facade([](auto& c) { c.CopyToClipBoardWithUrl(yu::Symbol("https://example.org/m")); }),
             {"control CopyToClipboardWithUrl__IS \"https://example.org/m\""}},
            {"CancelPendingDownloads",
             Facade([](auto& c) { return c.CancelPendingDownloads(); }),
             {"world GetFirstShapeScene", "scene RemoveUnloadedShapeInstances"},
             "true"},
            {"DownloadProgress",
             Facade([](auto& c) { c.DownloadProgress(yu::Symbol("t1"), 50); }),
             {"loader DownloadProgress__Il__IS 50 \"t1\""}},
            {"FinishedDownload",
             Facade([](auto& c) {
                 // The address is not passed on: the loader gets the transfer id and the status
                 // alone. The braces make the status a short, as the signature in the log shows.
                 c.FinishedDownload(yu::Symbol(kUploadUrl), yu::Symbol("t1"), short{200});
             }),
             {"loader DownloadFinished__IS__Is \"t1\" 200"}},
            {"FailedDownload",
             Facade([](auto& c) {
                 // The loader gets a fixed text in the place of the address here, unlike
                 // FailedUpload, which hands the address on.
                 c.FailedDownload(yu::Symbol(kUploadUrl), yu::Symbol("t1"), short{404});
             }),
             {"loader DownloadFailed__IS__IS__Is \"ProtocolHandler::DownloadFailed\" \"t1\" 404"}},
            {"UploadProgress",
             Facade([](auto& c) { c.UploadProgress(yu::Symbol("t2"), 70); }),
             {"loader UploadProgress__Il__IS 70 \"t2\""}},
            {"FinishedUpload of no capture",
             FinishedUpload("t2", 201),
             {"loader UploadFinished__IS__IS__Is " + url + " \"t2\" 201"}},
            {"FailedUpload of no capture",
             FailedUpload("t2", -5),
             {"loader UploadFailed__IS__IS__Is " + url + " \"t2\" -5"}},
        });
    Finish(control, viewer.Log());
}

// Without a shape scene the command stops after asking for it, sends no request to remove anything
// and answers false.
TEST_F(CommandTest, CancelPendingDownloadsWithoutLoadedContentAnswersFalse) {
    support::LaunchEnvironment viewer;
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);
    ExpectCommands(control, viewer.Log(),
                   {{"no shape scene",
                     Facade([](auto& c) { return c.CancelPendingDownloads(); }),
                     {"world GetFirstShapeScene"},
                     "false"}});
    Finish(control, viewer.Log());
}

// After the shutdown the viewer hears no more transfer reports, while a pending capture is
// still settled for the host.
TEST_F(CommandTest, AfterTheShutdownOnlyCapturesAreSettled) {
    support::LaunchEnvironment viewer(CompletedAtOnce("view SaveImage") +
                                      "on control Shutdown\n    wait 0\nend\n");
    lmlib::QuarnManager* control = Connect(kCookie, viewer);
    ASSERT_NE(control, nullptr);
    // Leaves request 42 saved but not yet uploaded, so that there is a pending capture when the
    // shutdown begins. The effects themselves are checked in another test.
    Effects(control, viewer.Log(), CaptureView("png", 42));
    // This stops the control alone, without the fixture's own Stop, so that it can still be called
    // in the cases below. Finish does the rest at the end.
    m_host.Run([control] { control->Stop(); });
    // The cases must not start before the viewer has received the shutdown, or a report might
    // still be sent on in the ordinary way.
    ASSERT_TRUE(viewer.Log().WaitForCall("Shutdown__Il", kPatience));
    // The marks around each case still need an answer, so the viewer has to stay alive after the
    // shutdown call. The last case fails the capture although its status is 200, since
    // FailedUpload decides the outcome.
    ExpectCommands(control, viewer.Log(),
                   {
                       {"a download's progress is dropped",
                        Facade([](auto& c) { c.DownloadProgress(yu::Symbol("t1"), 5); }),
                        {}},
                       {"an upload report of no capture is dropped", FinishedUpload("t2", 200), {}},
                       {"the pending capture is settled",
                        FailedUpload("CaptureView42", 200),
                        {},
                        "",
                        {Report("CaptureView", kCookie, "\"fail\" 42")}},
                   });
    Finish(control, viewer.Log());
}

}  // namespace
}  // namespace host_test
