/*
 * Checks how the viewer's argument list becomes a CommandLine, and which lists are refused. The
 * accepted lines cover a full set of switches, a minimal set, and values that look like switches.
 * Refused lines must throw CommandLineError with the exact message, so rewording a message in the
 * parser means changing the table here too.
 */
#include "command_line.h"

#include <gtest/gtest.h>

namespace viewer {
namespace {

TEST(CommandLineTest, ReadsTheFullEmbeddingLine) {
    const CommandLine line =
        ParseCommandLine({"-id", "0012FA40_1", "-thumbnail", "-nofontpreload", "-mode",
                          "lmmultiprint", "-embed", "-fileshost", "browser", "-temp", "/tmp/Orvek1",
                          "-port", "p 1", "-log", "calls.log", "-scenario", "s.txt"});
    EXPECT_EQ(line.id, "0012FA40_1");
    EXPECT_TRUE(line.thumbnail);
    EXPECT_TRUE(line.noFontPreload);
    EXPECT_EQ(line.mode, "lmmultiprint");
    EXPECT_TRUE(line.embed);
    EXPECT_EQ(line.filesHost, "browser");
    EXPECT_EQ(line.tempDir, "/tmp/Orvek1");
    EXPECT_EQ(line.port, "p 1");
    EXPECT_EQ(line.logPath, "calls.log");
    EXPECT_EQ(line.scenarioPath, "s.txt");
}

TEST(CommandLineTest, TheShortestLineLeavesTheRestUnset) {
    const CommandLine line = ParseCommandLine({"-id", "A_2", "-embed", "-port", "x"});
    EXPECT_EQ(line.id, "A_2");
    EXPECT_TRUE(line.embed);
    EXPECT_FALSE(line.thumbnail);
    EXPECT_FALSE(line.noFontPreload);
    EXPECT_TRUE(line.mode.empty());
    EXPECT_TRUE(line.filesHost.empty());
    EXPECT_TRUE(line.tempDir.empty());
    EXPECT_TRUE(line.logPath.empty());
}

TEST(CommandLineTest, AValueMayLookLikeASwitch) {
    // The argument after a switch that takes a value is that value, leading dash or not: -id
    // consumes "-embed", and -port consumes the last "-id".
    EXPECT_EQ(ParseCommandLine({"-id", "-embed", "-port", "-id"}).port, "-id");
}

TEST(CommandLineTest, RefusesBadLines) {
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"-id", "A_1", "-embed"}, "-port is missing"},
        {{"-embed", "-port", "x"}, "-id is missing"},
        {{"-id", "A_1", "-port"}, "-port needs a value"},
        {{"-id", "A_1", "-port", "x", "-mode", "a", "-mode", "b"}, "-mode given twice"},
        {{"-id", "A_1", "-port", "x", "-fast"}, "unknown argument \"-fast\""},
        {{"-id", "A_1", "-port", "x", "stray"}, "unknown argument \"stray\""},
    };
    for (const auto& c : cases) {
        try {
            ParseCommandLine(c.arguments);
            // Reached only when the parser accepts a bad line. The failure is not fatal, so the
            // remaining rows still run.
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const CommandLineError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace viewer
