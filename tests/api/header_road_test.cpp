// What the public header says of threads, re-entrancy and the capture road, on the real road: a
// host that knows the library through quarnif.h alone, against the stand-in viewer.

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "host_window.h"
#include "quarnif.h"
#include "support/launch_environment.h"
#include "support/loop_thread.h"

namespace {

using ::testing::Each;
using ::testing::ElementsAre;

constexpr std::chrono::milliseconds kPatience{30000};

// The default scenario, and a view that answers its location and saves its images at once.
const std::string kScenario = R"(include default
answer view GetLocation -> (1 0 0 0 1 0 0 0 1 1 2 3)
on view SaveImage
    call $4 OnComplete 0
end
)";

// What the host's callbacks saw, written by the control's thread and read by the test's.
class Host {
  public:
    static Host& Current() { return *s_current; }

    explicit Host(ctrlHandle* control) : m_control(control) { s_current = this; }
    ~Host() { s_current = nullptr; }

    ctrlHandle Control() const { return *m_control; }

    // Whether a selection's callback stops its control.
    bool StopsOnSelection() const { return m_stopsOnSelection; }
    void StopOnSelection() { m_stopsOnSelection = true; }

    void Note(const std::string& line) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(line);
        m_threads.push_back(GetCurrentThreadId());
        m_changed.notify_all();
    }

    // Waits until the line has been noted.
    bool WaitFor(const std::string& line) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kPatience, [&] {
            return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end();
        });
    }

    std::vector<std::string> Lines() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

    std::vector<DWORD> Threads() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_threads;
    }

  private:
    static Host* s_current;
    ctrlHandle* m_control;
    bool m_stopsOnSelection = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
    std::vector<DWORD> m_threads;
};

Host* Host::s_current = nullptr;

// A text result noted and given back.
std::string Taken(char* text) {
    const std::string copy = text != nullptr ? text : "(null)";
    ctrlFreeString(text);
    return copy;
}

// At load completion the host asks for the view's location, selects an instance and asks for a
// capture of the view, all from inside the callback.
void QUARNIF_CALL LoadComplete(void*) {
    Host& host = Host::Current();
    host.Note("load complete");
    host.Note("location " + Taken(ctrlGetViewLocation(host.Control())));
    ctrlSelectInstance(host.Control(), "0:1");
    ctrlCaptureView(host.Control(), "png", 64, 48, "http://host/upload", 7);
    host.Note("commands given");
}

// The capture's upload: the host uploads the file and answers with the request's name.
void QUARNIF_CALL UploadFile(void*, const char* url, const char* data, const char* path,
                             const char* name) {
    Host& host = Host::Current();
    host.Note(std::string("upload ") + url + " [" + data + "] " + name +
              (path[0] != '\0' ? " with a file" : " without a file"));
    ctrlFinishedUpload(host.Control(), 0, url, name);
}

void QUARNIF_CALL CaptureView(void*, const char* status, unsigned int requestId) {
    Host::Current().Note(std::string("capture ") + status + " " + std::to_string(requestId));
}

void QUARNIF_CALL SelectInstance(void*, const char* instanceId) {
    Host& host = Host::Current();
    host.Note(std::string("selected ") + instanceId);
    if (host.StopsOnSelection()) {
        host.Note(ctrlStopped(host.Control()) ? "stopped" : "not stopped");
    }
}

class HeaderRoadTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ctrlLoadCompleteCB(&LoadComplete);
        ctrlUploadFileCB(&UploadFile);
        ctrlCaptureViewCB(&CaptureView);
        ctrlSelectInstanceCB(&SelectInstance);
    }

    // A control that a test leaves open is stopped, so that no callback outlives its host, and
    // its viewer's files go only once it has ended.
    void TearDown() override {
        Stop();
        if (m_viewer) {
            EXPECT_TRUE(Ended(Log()));
        }
    }

    // A control of the host thread with its window, against a viewer that plays the scenario
    // followed by more; once its load completes, its callbacks run their commands.
    void StartLoaded(const std::string& more = "") {
        m_viewer = std::make_unique<support::LaunchEnvironment>(kScenario + more);
        Start();
        ASSERT_TRUE(m_host.WaitFor("capture ok 7"));
    }

    const support::ViewerLog& Log() const { return m_viewer->Log(); }

    void Start() {
        const HWND window = host_test::CreateHostWindow(m_thread);
        m_control = m_thread.Run([window] {
            ctrlHandle control = ctrlStarted(nullptr, nullptr, 0);
            ctrlWindowCreated(control, window, "main");
            return control;
        });
        ASSERT_NE(m_control, nullptr);
    }

    bool Stop() {
        return m_thread.Run([this] { return ctrlStopped(m_control) != 0; });
    }

    static bool Ended(const support::ViewerLog& log) {
        return log
            .WaitForLine(
                [](const support::LogLine& line) {
                    return line.kind == "exit" || line.kind == "end";
                },
                kPatience)
            .has_value();
    }

    std::unique_ptr<support::LaunchEnvironment> m_viewer;
    support::LoopThread m_thread;
    ctrlHandle m_control = nullptr;
    Host m_host{&m_control};
};

// Every callback runs on the control's thread; one may call the library for its control, also a
// query that waits for the viewer, and the capture completes once the host answers the upload
// request with the request's name.
TEST_F(HeaderRoadTest, ACallbackMayCallTheLibraryForItsControl) {
    ASSERT_NO_FATAL_FAILURE(StartLoaded());
    EXPECT_THAT(
        m_host.Lines(),
        ElementsAre("load complete", "location 1 0 0 1 0 1 0 2 0 0 1 3 0 0 0 1", "commands given",
                    "upload http://host/upload [] CaptureView7 with a file", "capture ok 7"));
    EXPECT_THAT(m_host.Threads(), Each(m_thread.id()));
    EXPECT_TRUE(Log().WaitForCall("SelectInstance__IS", kPatience));
    EXPECT_TRUE(Stop());
}

// A library function that waits for the viewer serves the viewer's calls meanwhile: a report
// that the viewer sends before its answer reaches the host's callback inside that function. The
// viewer's two-way call after the report holds its answer back until the host has served both.
TEST_F(HeaderRoadTest, AFunctionThatWaitsForTheViewerMayRunCallbacks) {
    ASSERT_NO_FATAL_FAILURE(
        StartLoaded("on control GetNumberOfSheets\n"
                    "    call plugin SelectInstance \"0:7\"\n"
                    "    call plugin TavrinExiting\n"
                    "end\n"));
    const std::vector<std::string> during = m_thread.Run([this] {
        ctrlGetNumberOfSheets(m_control);
        return m_host.Lines();
    });
    EXPECT_EQ(during.back(), "selected 0:7");
}

// A callback may stop its own control: the viewer is shut down and the handle is unknown from
// then on.
TEST_F(HeaderRoadTest, ACallbackMayStopItsOwnControl) {
    ASSERT_NO_FATAL_FAILURE(
        StartLoaded("on control SelectInstance\n"
                    "    call plugin SelectInstance $0\n"
                    "end\n"));
    m_host.StopOnSelection();
    m_thread.Run([this] { ctrlSelectInstance(m_control, "0:2"); });
    ASSERT_TRUE(m_host.WaitFor("stopped"));
    EXPECT_TRUE(Ended(Log()));
    EXPECT_EQ(m_thread.Run([this] { return Taken(ctrlGetViewLocation(m_control)); }), "(null)");
    EXPECT_FALSE(Stop());
}

}  // namespace
