// PathCreateFromUrlA: file URLs to local paths; on failure the caller's buffer stays untouched.
#include <gtest/gtest.h>

#include <cstring>

#include "file_url_cases.h"
#include "win32/windows_api.h"

namespace ywin32_test {
namespace {

constexpr char kUntouched[] = "untouched";

TEST(FileUrlTest, ConvertsLocalFileUrlsAndLeavesOthersAlone) {
    for (const FileUrlCase& c : FileUrlCases()) {
        char path[260];
        // Refilled for each case, so that a failing call can be shown to have written nothing.
        std::strcpy(path, kUntouched);
        // Holds the buffer size on entry. After success it is the path's length without the NUL.
        DWORD length = sizeof path;
        const HRESULT result = PathCreateFromUrlA(c.url.c_str(), path, &length, 0);
        if (c.path.empty()) {
            EXPECT_EQ(result, E_INVALIDARG) << c.url;
            EXPECT_STREQ(path, kUntouched) << c.url;
        } else {
            EXPECT_EQ(result, S_OK) << c.url;
            EXPECT_EQ(std::string(path), c.path) << c.url;
            EXPECT_EQ(length, c.path.size()) << c.url;
        }
    }
}

TEST(FileUrlTest, ShortBufferFailsWithoutWriting) {
    const FileUrlCase c = FileUrlCases().front();
    // Eight bytes hold "abcdefg" and its NUL exactly, and the first case's path is longer. On this
    // failure the length includes the NUL: a path of 27 characters asks for 28.
    char path[8];
    std::strcpy(path, "abcdefg");
    DWORD length = sizeof path;
    EXPECT_EQ(PathCreateFromUrlA(c.url.c_str(), path, &length, 0), E_POINTER);
    EXPECT_STREQ(path, "abcdefg");
    EXPECT_EQ(length, c.path.size() + 1) << "the size the path needs";
}

}  // namespace
}  // namespace ywin32_test
