/*
 * Checks the tokenizer that splits one scenario line into words, quoted texts, characters and
 * brackets, together with the quoting functions that produce such text. Quoting and splitting must
 * be inverses, and malformed quotes must raise SyntaxError.
 */
#include "line_tokens.h"

#include <gtest/gtest.h>

#include "value_text.h"

namespace viewer {
namespace {

using Kind = Token::Kind;

TEST(LineTokensTest, SplitsWordsQuotesAndBrackets) {
    // Blanks and tabs both separate tokens, and an unquoted # drops the rest of the line. Quotes
    // are stripped, so only the kind tells the text "a b" from a word.
    const auto tokens =
        SplitLine("call $0 Visit__IRlmkapp::Instance [1 2]\t(\"a b\" 'c') # a comment");
    const std::vector<std::pair<Kind, std::string>> expected = {
        {Kind::Word, "call"},   {Kind::Word, "$0"},      {Kind::Word, "Visit__IRlmkapp::Instance"},
        {Kind::ListOpen, "["},  {Kind::Word, "1"},       {Kind::Word, "2"},
        {Kind::ListClose, "]"}, {Kind::GroupOpen, "("},  {Kind::Text, "a b"},
        {Kind::Character, "c"}, {Kind::GroupClose, ")"},
    };
    // Fatal on a mismatch, because the loop below indexes expected by the token count.
    ASSERT_EQ(tokens.size(), expected.size());
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        EXPECT_EQ(tokens[i].kind, expected[i].first) << i;
        EXPECT_EQ(tokens[i].text, expected[i].second) << i;
    }
}

TEST(LineTokensTest, AHashInsideQuotesIsText) {
    const auto tokens = SplitLine("\"#1\" # gone");
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].text, "#1");
}

TEST(LineTokensTest, EveryByteSurvivesQuotingAndSplitting) {
    std::string all;
    // Starts at 1, so the zero byte is not covered.
    for (int byte = 1; byte < 256; ++byte) {
        all += static_cast<char>(byte);
    }
    const auto tokens = SplitLine(QuoteText(all) + " " + QuoteChar('\'') + " " + QuoteChar('\x01'));
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].text, all);
    EXPECT_EQ(tokens[1].text, "'");
    EXPECT_EQ(tokens[2].text, "\x01");
}

TEST(LineTokensTest, QuotingKeepsLinesOnOneLine) {
    EXPECT_EQ(QuoteText("a\nb\t\"c\"\\\x7f"), "\"a\\nb\\t\\\"c\\\"\\\\\\x7F\"");
}

TEST(LineTokensTest, RefusesBrokenQuotes) {
    // In order: an unclosed text, two characters, no character, an unknown escape, one hex digit,
    // non-hex digits, and a lone backslash at the end.
    for (const char* line :
         {"\"open", "'ab'", "''", "\"\\q\"", "\"\\x4\"", "\"\\xZZ\"", "\"end\\"}) {
        EXPECT_THROW(SplitLine(line), SyntaxError) << line;
    }
}

}  // namespace
}  // namespace viewer
