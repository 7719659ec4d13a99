#include "yp/process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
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
    // The child ends each field with a zero byte, so empty arguments survive as empty fields and
    // no extra field follows the last one: "a\0\0" gives "a" and "".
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
        // Made absolute so that the path holds whatever folder a child is started in.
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
    // Starts from an unset variable, so the check after Run would notice a value leaking into the
    // caller.
    yp::Environment::Unset("QUARN_CHILD_PROBE");
    yp::Process process;
    process.SetEnvironment("QUARN_CHILD_PROBE", "secret value=1");
    ASSERT_TRUE(process.Run(m_child, {m_record}, m_folder.c_str(), true, false, true));
    EXPECT_EQ(yp::Environment::Get("QUARN_CHILD_PROBE"), "") << "the caller's stays unchanged";

    const std::vector<std::string> record = ReadRecord(m_record);
    ASSERT_EQ(record.size(), 2u);
    EXPECT_EQ(record[0], "env=secret value=1");
    // rfind from position 0 can match only at the start, which makes it a prefix test.
    ASSERT_EQ(record[1].rfind("cwd=", 0), 0u);
    // Compares the folders themselves, since the child may report the same folder under another
    // path, for example when a symbolic link is involved.
    EXPECT_TRUE(fs::equivalent(record[1].substr(4), m_folder)) << record[1];
}

TEST_F(ProcessTest, TheChildInheritsTheCallersEnvironmentOtherwise) {
    yp::Environment::Set("QUARN_CHILD_PROBE", "from the caller");
    yp::Process process;
    ASSERT_TRUE(process.Run(m_child, {m_record}, nullptr, true, false, true));
    // Run has waited for the child, so the variable is no longer needed. It goes before the
    // assertions, which could leave the test early.
    yp::Environment::Unset("QUARN_CHILD_PROBE");
    const std::vector<std::string> record = ReadRecord(m_record);
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(record[0], "env=from the caller");
}

#if !defined(_WIN32)
TEST_F(ProcessTest, DescriptorsReachTheChildOnlyWhenHandlesAreInherited) {
    const int descriptor = ::open(m_folder.c_str(), O_RDONLY);
    // Descriptors 0 to 2 are the standard streams, so only a number from 3 up tells whether other
    // handles are passed on.
    ASSERT_GE(descriptor, 3);
    const std::vector<std::string> probe{"--fd-open", std::to_string(descriptor)};
    for (const bool inherit : {false, true}) {
        yp::Process process;
        ASSERT_TRUE(process.Run(m_child, probe, nullptr, true, inherit, true));
        // The child exits with 0 when the descriptor is open in it and with 1 when it is not.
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
    // With no child to end, Kill still reports success.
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

using Clock = std::chrono::steady_clock;

// Waits until nothing is left at path; the time it took from since.
std::optional<Clock::duration> GoneAfter(const std::string& path, Clock::time_point since) {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (fs::exists(path)) {
        if (Clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return Clock::now() - since;
}

// Whether the process of that id is gone, neither running nor a zombie (Linux).
bool Reaped(std::uint32_t id) {
#if defined(_WIN32)
    static_cast<void>(id);
    return true;
#else
    return ::kill(static_cast<pid_t>(id), 0) != 0 && errno == ESRCH;
#endif
}

// Children given up to the reaper: the caller never waits, each child is reaped once it ends,
// one that outlives its time is ended then, and the paths go once none of the object's children
// (also one of an earlier Run that runs on) is left.
struct LetGoCase {
    const char* name;
    std::vector<std::string> earlier;  // arguments of an earlier child; none when empty
    std::vector<std::string> child;
    int withinMs;
    int goneAfterAtLeastMs;
};

void PrintTo(const LetGoCase& letGo, std::ostream* out) {
    *out << letGo.name;
}

class LetGo : public ProcessTest, public ::testing::WithParamInterface<LetGoCase> {};

TEST_P(LetGo, EndsItsChildrenInTimeAndRemovesThePathsAfterThem) {
    const LetGoCase& letGo = GetParam();
    const std::string left = (fs::path(m_folder) / "left").string();
    fs::create_directories(fs::path(left) / "inside");
    std::ofstream(fs::path(left) / "inside" / "file") << "left";
    const auto started = Clock::now();
    yp::Process process;
    std::vector<std::uint32_t> ids;
    if (!letGo.earlier.empty()) {
        ASSERT_TRUE(process.Run(m_child, letGo.earlier, nullptr, false, false, true));
        ids.push_back(process.GetProcId());
    }
    ASSERT_TRUE(process.Run(m_child, letGo.child, nullptr, false, false, true));
    ids.push_back(process.GetProcId());

    const auto letGoAt = Clock::now();
    process.LetGo(letGo.withinMs, {left});
    EXPECT_LT(Clock::now() - letGoAt, std::chrono::milliseconds(100)) << "the caller never waits";
    EXPECT_EQ(process.GetProcId(), 0u);
    const auto gone = GoneAfter(left, started);
    ASSERT_TRUE(gone) << "the paths went";
    EXPECT_GE(*gone, std::chrono::milliseconds(letGo.goneAfterAtLeastMs));
    for (const std::uint32_t id : ids) {
        EXPECT_TRUE(Reaped(id)) << "child " << id;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Children, LetGo,
    ::testing::Values(LetGoCase{"ending by itself", {}, {"--sleep-ms", "150"}, 60000, 150},
                      LetGoCase{"running on past its time", {}, {"--sleep"}, 200, 200},
                      LetGoCase{"with an earlier one that runs longer",
                                {"--sleep-ms", "400"},
                                {"--sleep-ms", "0"},
                                60000,
                                400},
                      LetGoCase{"without a child", {}, {"--sleep-ms", "0"}, 0, 0}));

// What a process has removed at its end goes when it returns from main, a folder with what is
// in it; what it forgot again stays.
TEST_F(ProcessTest, PathsToRemoveAtTheEndGoWhenTheProcessEnds) {
    const std::string folder = (fs::path(m_folder) / "folder").string();
    fs::create_directories(fs::path(folder) / "inside");
    std::ofstream(fs::path(folder) / "inside" / "file") << "left";
    const std::string kept = (fs::path(m_folder) / "kept").string();
    std::ofstream(kept) << "kept";
    for (const auto& arguments : {std::vector<std::string>{"--remove-at-exit", folder},
                                  std::vector<std::string>{"--remove-at-exit", kept, "--keep"}}) {
        yp::Process process;
        ASSERT_TRUE(process.Run(m_child, arguments, nullptr, true, false, true));
        EXPECT_EQ(process.GetExitCode(), 0);
    }
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::exists(kept));
}

// A child given up without a time runs on, and is reaped once it ends.
TEST_F(ProcessTest, AChildLetGoWithoutATimeRunsOnAndIsReapedAfterItEnds) {
    const std::string marker = (fs::path(m_folder) / "marker").string();
    std::ofstream(marker) << "marker";
    const auto started = Clock::now();
    std::uint32_t id = 0;
    {
        yp::Process process;
        ASSERT_TRUE(process.Run(m_child, {"--sleep-ms", "300"}, nullptr, false, false, true));
        id = process.GetProcId();
        process.LetGo(-1, {marker});
    }
    const auto gone = GoneAfter(marker, started);
    ASSERT_TRUE(gone);
    EXPECT_GE(*gone, std::chrono::milliseconds(300)) << "it ran its course";
    EXPECT_TRUE(Reaped(id)) << "the ended child is gone, not a zombie";
}

// At the end, children given up with a time get a bounded wait more and are then ended; one
// given up without a time is left running.
TEST_F(ProcessTest, FinishingEndsTheChildrenWithATimeAndLeavesTheOthers) {
    const std::string left = (fs::path(m_folder) / "left").string();
    fs::create_directories(left);
    yp::Process timed;
    ASSERT_TRUE(timed.Run(m_child, {"--sleep"}, nullptr, false, false, true));
    const std::uint32_t timedId = timed.GetProcId();
    timed.LetGo(60000, {left});
    yp::Process untimed;
    ASSERT_TRUE(untimed.Run(m_child, {"--sleep-ms", "3000"}, nullptr, false, false, true));
    const std::uint32_t untimedId = untimed.GetProcId();
    untimed.LetGo(-1, {});

    const auto finishing = Clock::now();
    yp::Process::FinishLetGo(100);
    EXPECT_LT(Clock::now() - finishing, std::chrono::seconds(10));
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(Reaped(timedId));
#if !defined(_WIN32)
    EXPECT_EQ(::kill(static_cast<pid_t>(untimedId), 0), 0) << "left running";
    ::kill(static_cast<pid_t>(untimedId), SIGKILL);
#else
    static_cast<void>(untimedId);
#endif
}

}  // namespace
