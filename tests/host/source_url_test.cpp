// A file URL as the source a control opens: the viewer gets its local path when the path fits
// the manager's path buffer, and the URL unchanged otherwise, alike on every system.

#include <string>

#include "road_fixture.h"
#include "support/launch_environment.h"
#include "win32/windows_api.h"

namespace host_test {
namespace {

void* const kCookie = reinterpret_cast<void*>(0x5171);

// The local path that the system's conversion gives for a URL, with room for any path.
std::string ConvertedPath(const std::string& url) {
    std::string path(url.size() + 1, '\0');
    DWORD length = static_cast<DWORD>(path.size());
    if (PathCreateFromUrlA(url.c_str(), path.data(), &length, 0) != S_OK) {
        return "";
    }
    path.resize(length);
    return path;
}

// Escaped characters: a long URL whose path is a third of its length.
std::string Escaped(std::size_t characters) {
    std::string text;
    for (std::size_t i = 0; i < characters; ++i) {
        text += "%61";
    }
    return text;
}

TEST_F(RoadTest, AFileUrlIsOpenedAsItsPathOnlyWhenThePathFitsTheBuffer) {
    const std::string fitting = "file:///C:/models/pump%20" + Escaped(200) + ".lmt";
    const struct {
        const char* what;
        std::string url;
        std::string opened;
    } cases[] = {
        {"a path that fits", fitting, ConvertedPath(fitting)},
        {"a path longer than the buffer", "file:///C:/models/" + std::string(300, 'p'), ""},
        {"a source of about 1 MB", "file:///C:/" + std::string(1 << 20, 'm'), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string expected = c.opened.empty() ? c.url : c.opened;
        ASSERT_FALSE(expected.empty());
        support::LaunchEnvironment viewer;
        lmlib::QuarnManager* control = StartControl(kCookie, {{"src", c.url}});
        ASSERT_NE(control, nullptr);
        HandOver(control);
        ASSERT_TRUE(LoadCompleted(kCookie));

        const auto open = viewer.Log().WaitForCall("FileOpen", kPatience);
        ASSERT_TRUE(open);
        ASSERT_FALSE(open->arguments.empty());
        EXPECT_EQ(support::Unquote(open->arguments.front()), expected);
        EXPECT_TRUE(Stop(control));
        EXPECT_TRUE(ViewerEnded(viewer.Log()));
        HostCallbacks::Clear();
    }
}

}  // namespace
}  // namespace host_test
