#include "yu/append_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "yp/process.h"
#include "yu/file_system.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPatienceMs = 120000;

class AppendFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_folder = yu::FileSystem::MkTempDir("appendtest");
        ASSERT_FALSE(m_folder.empty());
        m_path = (fs::path(m_folder) / "shared.log").string();
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // The file's lines.
    std::vector<std::string> Lines() const {
        std::ifstream in(m_path, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    std::string m_folder;
    std::string m_path;
};

TEST_F(AppendFileTest, AppendsAfterWhatTheFileHeldAndCreatesAMissingOne) {
    std::ofstream(m_path, std::ios::binary) << "before\n";
    {
        yu::AppendFile file(m_path);
        ASSERT_TRUE(file.IsOpen());
        EXPECT_TRUE(file.Append("one\n"));
        EXPECT_TRUE(file.Append("two\n"));
    }
    EXPECT_EQ(Lines(), (std::vector<std::string>{"before", "one", "two"}));

    const std::string missing = (fs::path(m_folder) / "new.log").string();
    EXPECT_TRUE(yu::AppendFile(missing).Append("first\n"));
    EXPECT_TRUE(fs::exists(missing));
    EXPECT_FALSE(yu::AppendFile((fs::path(m_folder) / "no" / "such.log").string()).IsOpen());
}

// Processes that append to one file at once, as the viewers of one test write their shared
// log: each line lands whole, none is lost, and each process's lines keep their order.
TEST_F(AppendFileTest, ProcessesAppendingAtOnceLoseNoLine) {
    constexpr int kChildren = 4;
    constexpr int kLines = 1500;
    const std::string child = fs::absolute(QUARN_TEST_CHILD).string();
    const std::string gate = (fs::path(m_folder) / "go").string();
    std::vector<std::unique_ptr<yp::Process>> children;
    for (int i = 0; i < kChildren; ++i) {
        children.push_back(std::make_unique<yp::Process>());
        ASSERT_TRUE(children.back()->Run(
            child, {"--append", m_path, gate, "child" + std::to_string(i), std::to_string(kLines)},
            nullptr, false, false, true));
    }
    std::ofstream(gate) << "go";
    for (auto& process : children) {
        ASSERT_TRUE(process->WaitForExit(kPatienceMs));
        EXPECT_EQ(process->GetExitCode(), 0);
    }

    std::map<std::string, int> next;  // by child: the number of its next line
    for (const std::string& line : Lines()) {
        const std::size_t space = line.find(' ');
        ASSERT_NE(space, std::string::npos) << "a torn line: " << line;
        int& expected = next[line.substr(0, space)];
        ASSERT_EQ(line.substr(space + 1), std::to_string(expected)) << line;
        ++expected;
    }
    ASSERT_EQ(next.size(), static_cast<std::size_t>(kChildren));
    for (const auto& [tag, count] : next) {
        EXPECT_EQ(count, kLines) << tag;
    }
}

}  // namespace
