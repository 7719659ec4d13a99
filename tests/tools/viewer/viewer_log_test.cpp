/*
 * Checks how the viewer's log is taken apart: a line into fields, a quoted field into its text,
 * and a selector against a name. The last test runs the whole reader over a file that ends in the
 * middle of a line, as it would while the viewer is still writing.
 */
#include "support/viewer_log.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/test_installation.h"

namespace support {
namespace {

// A space separates fields only outside quotes and brackets. The field "a \"b\" [c" shows both
// traps: its escaped quotes do not end it, and its bracket opens no group.
TEST(ViewerLogTest, SplitsFieldsKeepingQuotesAndBracketsWhole) {
    EXPECT_EQ(SplitLogFields("3 control lmkapp::EmbeddedControl Sel__IS__IQS \"a \\\"b\\\" [c\" "
                             "[\"x y\" \"]\"] ' ' [(1 2) (3 4)] <lmkapp::AsyncEventIf> @w null"),
              (std::vector<std::string>{"3", "control", "lmkapp::EmbeddedControl", "Sel__IS__IQS",
                                        "\"a \\\"b\\\" [c\"", "[\"x y\" \"]\"]", "' '",
                                        "[(1 2) (3 4)]", "<lmkapp::AsyncEventIf>", "@w", "null"}));
    EXPECT_TRUE(SplitLogFields("").empty());
}

TEST(ViewerLogTest, UnquotesTheLogsEscapes) {
    EXPECT_EQ(Unquote("\"a\\\"b\\\\c\\n\\t\\x01\""), "a\"b\\c\n\t\x01");
    EXPECT_EQ(Unquote("\"\""), "");
}

// A short name matches only up to the "__" that starts the parameter codes, so Select matches
// neither SelectAll nor, when cut off at Select__IS, the full selector.
TEST(ViewerLogTest, MatchesSelectorsByFullTextOrMethodName) {
    EXPECT_TRUE(SelectorMatches("Initialise__IRlmkapp::AsyncEventIf", "Initialise"));
    EXPECT_TRUE(SelectorMatches("GetWorld", "GetWorld"));
    EXPECT_TRUE(SelectorMatches("Select__IS__Ib", "Select__IS__Ib"));
    EXPECT_FALSE(SelectorMatches("SelectAll", "Select"));
    EXPECT_FALSE(SelectorMatches("Select__IS__Ib", "Select__IS"));
}

TEST(ViewerLogTest, ReadsCompleteLinesAndWaitsForACall) {
    TemporaryFile file("quarnlog", "log",
                       "start \"-id\" \"A_1\"\ncall 1 kernel lmkapp::Kernel GetWindow\n"
                       "call 2 control lmkapp::EmbeddedControl Select__IS__Ib \"x\" true\n"
                       "call 3 control lmkapp::EmbeddedControl Select__IS__Ib \"y\" false\n"
                       "call 4 control lmkapp::EmbeddedControl GetWo");
    const ViewerLog log(file.Path());
    const auto lines = log.Lines();
    // Five lines were begun, but the last has no line ending and does not count yet.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].kind, "start");
    const auto calls = log.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].number, 2);
    EXPECT_EQ(calls[1].object, "control");
    EXPECT_EQ(calls[1].arguments, (std::vector<std::string>{"\"x\"", "true"}));

    // Asks for the second matching call, which is the one with "y". A timeout of zero still looks
    // at what the file already holds.
    const auto second = log.WaitForCall("Select", std::chrono::milliseconds(0), 2);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->arguments.at(0), "\"y\"");
    // The object name narrows the search: the only call on the kernel is GetWindow.
    EXPECT_FALSE(log.WaitForCall("Select", std::chrono::milliseconds(0), 1, "kernel"));
    EXPECT_FALSE(log.WaitForCall("GetWo", std::chrono::milliseconds(20)))
        << "a line still being written is not read";
    // A line ending written by a text-mode writer on Windows is read the same.
    std::ofstream(file.Path(), std::ios::app | std::ios::binary) << "rld\r\n";
    // The appended text completes "GetWo" to "GetWorld". The match also shows that the carriage
    // return is not taken as part of the selector.
    EXPECT_TRUE(log.WaitForCall("GetWorld", std::chrono::milliseconds(0)));
}

}  // namespace
}  // namespace support
