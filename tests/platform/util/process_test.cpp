#include "yp/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "yp/environment.h"
#include "yu/file_system.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// The child's record: its arguments, then "env=..." and "cwd=...".
std::vector<std::string> ReadRecord(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<std::string> fields;
    std::string field;
    while (std::getline(file, field, '\0')) {
        fields.push_back(field);
    }
    return fields;
}

class ProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_folder = yu::FileSystem::MkTempDir("processtest");
        ASSERT_FALSE(m_folder.empty());
        m_record = (fs::path(m_folder) / "record").string();
        m_child = fs::absolute(QUARN_TEST_CHILD).string();
        ASSERT_TRUE(fs::exists(m_child)) << m_child;
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string m_folder;
    std::string m_record;
    std::string m_child;
};

TEST_F(ProcessTest, TheChildReceivesEveryArgumentIntact) {
    const std::vector<std::string> arguments = {
        "-id",
        "12345_1",
        "with blank",
        "",
        "\"quoted\"",
        "tail backslash\\",
        "back\\\\\"slashes\"\\",
        "C:\\Program Files\\x\\",
        "tab\there",
        "&|;<>$(echo no shell)*",
        "Größe ✓ 日本 😀",
        "-port",
        "",
    };
    std::vector<std::string> runArguments{m_record};
    runArguments.insert(runArguments.end(), arguments.begin(), arguments.end());
    yp::Process process;
    ASSERT_TRUE(process.Run(m_child, runArguments, nullptr, false, false, true));
    EXPECT_NE(process.GetProcId(), 0u);
    ASSERT_TRUE(process.WaitForExit(60000));
    EXPECT_EQ(process.GetExitCode(), 7);

    std::vector<std::string> record = ReadRecord(m_record);
    ASSERT_EQ(record.size(), arguments.size() + 2);
    record.resize(arguments.size());
    EXPECT_EQ(record, arguments);
}

TEST_F(ProcessTest, EnvironmentAddedForTheChildReachesOnlyTheChild) {
    yp::Environment::Unset("QUARN_CHILD_PROBE");
    yp::Process process;
    process.SetEnvironment("QUARN_CHILD_PROBE", "secret value=1");
    ASSERT_TRUE(process.Run(m_child, {m_record}, m_folder.c_str(), true, false, true));
    EXPECT_EQ(yp::Environment::Get("QUARN_CHILD_PROBE"), "") << "the caller's stays unchanged";

    const std::vector<std::string> record = ReadRecord(m_record);
    ASSERT_EQ(record.size(), 2u);
    EXPECT_EQ(record[0], "env=secret value=1");
    ASSERT_EQ(record[1].rfind("cwd=", 0), 0u);
    EXPECT_TRUE(fs::equivalent(record[1].substr(4), m_folder)) << record[1];
}

TEST_F(ProcessTest, TheChildInheritsTheCallersEnvironmentOtherwise) {
    yp::Environment::Set("QUARN_CHILD_PROBE", "from the caller");
    yp::Process process;
    ASSERT_TRUE(process.Run(m_child, {m_record}, nullptr, true, false, true));
    yp::Environment::Unset("QUARN_CHILD_PROBE");
    const std::vector<std::string> record = ReadRecord(m_record);
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(record[0], "env=from the caller");
}

#if !defined(_WIN32)
TEST_F(ProcessTest, DescriptorsReachTheChildOnlyWhenHandlesAreInherited) {
    const int descriptor = ::open(m_folder.c_str(), O_RDONLY);
    ASSERT_GE(descriptor, 3);
    const std::vector<std::string> probe{"--fd-open", std::to_string(descriptor)};
    for (const bool inherit : {false, true}) {
        yp::Process process;
        ASSERT_TRUE(process.Run(m_child, probe, nullptr, true, inherit, true));
        EXPECT_EQ(process.GetExitCode(), inherit ? 0 : 1) << "inheritHandles " << inherit;
    }
    ::close(descriptor);
}
#endif

TEST_F(ProcessTest, AMissingExecutableStartsNothing) {
    yp::Process process;
    EXPECT_EQ(process.GetProcId(), 0u);
    EXPECT_FALSE(process.Run((fs::path(m_folder) / "absent").string(), {"-embed"}, nullptr, false,
                             false, true));
    EXPECT_EQ(process.GetProcId(), 0u);
    EXPECT_FALSE(process.WaitForExit(0));
    EXPECT_TRUE(process.Kill());
}

TEST_F(ProcessTest, KillEndsARunningChild) {
    yp::Process process;
    ASSERT_TRUE(process.Run(m_child, {"--sleep"}, nullptr, false, false, true));
    EXPECT_FALSE(process.WaitForExit(0));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(process.Kill());
    EXPECT_TRUE(process.WaitForExit(0));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_NE(process.GetProcId(), 0u) << "the id of the ended child stays known";
}

#if !defined(_WIN32)
// A child let go while it runs is reaped once it has ended, so ended children do not stay as
// zombies of a long-running host.
TEST_F(ProcessTest, AChildLetGoWhileRunningIsReapedAfterItEnds) {
    pid_t pid = 0;
    {
        yp::Process process;
        ASSERT_TRUE(process.Run(m_child, {"--sleep-ms", "200"}, nullptr, false, false, true));
        pid = static_cast<pid_t>(process.GetProcId());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    yp::Process next;
    ASSERT_TRUE(next.Run(m_child, {"--sleep-ms", "0"}, nullptr, true, false, false));
    EXPECT_NE(::kill(pid, 0), 0) << "the ended child is gone, not a zombie";
}
#endif

}  // namespace
