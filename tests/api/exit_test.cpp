// A host that returns from main with one or three controls open, with the exchange the
// library's or its own: it exits cleanly (0, and nothing the sanitizers report), soon, and its
// viewers have ended and their folders are gone once it has.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/launch_environment.h"
#include "support/test_installation.h"
#include "yp/process.h"
#include "yu/file_spec.h"

namespace {

// Long enough for viewers started under wine.
constexpr int kPatienceMilliseconds = 120000;

std::string ExitHost() {
    yu::FileSpec file;
    file.SetLocation(support::InstallationFolder());
    file.SetFile(QUARN_EXIT_HOST);
    std::string path;
    file.GetFileSpec(path);
    return path;
}

struct ExitCase {
    int controls;
    bool ownExchange;
};

void PrintTo(const ExitCase& exit, std::ostream* out) {
    *out << exit.controls << (exit.ownExchange ? " on the host's exchange" : "");
}

class ExitWithControlsOpen : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitWithControlsOpen, EndsCleanlyAndLeavesNoViewerOrFolder) {
    const ExitCase& exit = GetParam();
    support::LaunchEnvironment viewer;
    std::vector<std::string> arguments{std::to_string(exit.controls)};
    if (exit.ownExchange) {
        arguments.push_back("--own-exchange");
    }
    yp::Process host;
    ASSERT_TRUE(host.Run(ExitHost(), arguments, nullptr, false, false, false));
    ASSERT_TRUE(host.WaitForExit(kPatienceMilliseconds)) << "the host hangs at its exit";
    EXPECT_EQ(host.GetExitCode(), 0);

    std::vector<std::string> folders;
    for (const support::LogLine& line : viewer.Log().Lines()) {
        if (line.kind != "start") {
            continue;
        }
        for (std::size_t i = 0; i + 1 < line.fields.size(); ++i) {
            if (support::Unquote(line.fields[i]) == "-temp") {
                folders.push_back(support::Unquote(line.fields[i + 1]));
            }
        }
    }
    ASSERT_EQ(folders.size(), static_cast<std::size_t>(exit.controls));
    for (const std::string& folder : folders) {
        EXPECT_FALSE(std::filesystem::exists(folder))
            << folder << ": removed once its viewer had ended";
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, ExitWithControlsOpen,
                         ::testing::Values(ExitCase{1, false}, ExitCase{3, false},
                                           ExitCase{1, true}, ExitCase{3, true}));

}  // namespace
