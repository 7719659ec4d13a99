// Error texts, last errors and thread identity.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "win32/windows_api.h"

namespace {

// Pins down how FormatMessageA hands out system texts and reports failure, and that the last error
// and the thread id belong to one thread. The parameterized cases let the system allocate the text
// and compare it character by character; the failure cases clear the last error, call, and read it
// back. The thread test runs one lambda on two threads that meet at a shared counter, so both
// errors are set before either is read.
constexpr DWORD kAllocateFromSystem =
    FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
// Fixes the language, because the expected texts are English and must not follow the user's
// locale.
constexpr DWORD kUsEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

struct KnownText {
    DWORD code;
    const char* text;
};

class FormatMessageTest : public ::testing::TestWithParam<KnownText> {};

TEST_P(FormatMessageTest, AllocatesTheSystemText) {
    char* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is really a pointer to a pointer,
    // hence the cast of &text; the size 0 is then just a minimum for the allocation.
    const DWORD length = FormatMessageA(kAllocateFromSystem, nullptr, GetParam().code, kUsEnglish,
                                        reinterpret_cast<LPSTR>(&text), 0, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), GetParam().text);
    // The length leaves out the terminating null but counts the line break: "Class already
    // exists.\r\n" gives 23.
    EXPECT_EQ(length, std::string(GetParam().text).size());
    EXPECT_EQ(LocalFree(text), nullptr);
}

INSTANTIATE_TEST_SUITE_P(KnownCodes, FormatMessageTest,
                         ::testing::Values(KnownText{1400, "Invalid window handle.\r\n"},
                                           KnownText{1410, "Class already exists.\r\n"},
                                           KnownText{1411, "Class does not exist.\r\n"}));

TEST(FormatMessageErrors, UnknownCodeAndShortBufferFail) {
    char* text = nullptr;
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(FormatMessageA(kAllocateFromSystem, nullptr, 99999, kUsEnglish,
                             reinterpret_cast<LPSTR>(&text), 0, nullptr),
              0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
    EXPECT_EQ(text, nullptr);

    // Without the allocate flag the size is the buffer's capacity, and four bytes cannot hold the
    // 24 characters and the null of text 1400.
    char small[4] = "abc";
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             1400, kUsEnglish, small, sizeof small, nullptr),
              0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

// Each thread sets its own last error, waits (spinning, so that no system call touches the
// error) until the other has set its own, then reads it back.
TEST(ThreadIdentity, LastErrorAndThreadIdBelongToEachThread) {
    std::atomic<int> set_count{0};
    DWORD other_error = 0;
    DWORD other_id = 0;
    DWORD other_process = 0;
    const auto set_then_read = [&set_count](DWORD error) {
        SetLastError(error);
        ++set_count;
        while (set_count < 2) {
        }
        return GetLastError();
    };
    std::thread other([&] {
        other_error = set_then_read(ERROR_SUCCESS);
        other_id = GetCurrentThreadId();
        other_process = GetCurrentProcessId();
    });
    const DWORD own_error = set_then_read(ERROR_CLASS_ALREADY_EXISTS);
    // The results are plain DWORDs, so they may be read only after the join.
    other.join();
    EXPECT_EQ(own_error, static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    EXPECT_EQ(other_error, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_NE(other_id, GetCurrentThreadId());
    EXPECT_NE(other_id, 0u);
    EXPECT_EQ(other_process, GetCurrentProcessId());
}

}  // namespace
