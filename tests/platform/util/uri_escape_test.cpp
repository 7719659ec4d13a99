/*
 * Checks percent-escaping of a byte range of a string, with uppercase hex digits and output
 * appended to the target.
 */
#include "yu/uri_escape.h"

#include <gtest/gtest.h>

namespace {

// A count of -1 runs to the end of the text. Start 2 and count 3 of "abc def" pick "c d", giving
// "c%20d"; a start past the end gives nothing.
struct EscapeCase {
    // A std::string, since one case holds a NUL byte inside its text.
    std::string text;
    int start;
    int count;
    const char* escaped;
};

TEST(UriEscape, EscapesEveryByteButTheUnreservedOnes) {
    const EscapeCase cases[] = {
        {"Loading 50%", 0, -1, "Loading%2050%25"},
        {"a b/c?d=e&f#g", 0, -1, "a%20b%2Fc%3Fd%3De%26f%23g"},
        {"Az09-._~", 0, -1, "Az09-._~"},
        {"<script>\"'", 0, -1, "%3Cscript%3E%22%27"},
        {"\xC3\xA4\n", 0, -1, "%C3%A4%0A"},
        {std::string("a\0b", 3), 0, -1, "a%00b"},
        {"abc def", 2, 3, "c%20d"},
        {"abc", 5, -1, ""},
        {"", 0, -1, ""},
    };
    for (const EscapeCase& c : cases) {
        std::string out;
        EXPECT_EQ(yu::URI_Escape(out, c.text, c.start, c.count), c.escaped) << c.text;
    }
}

TEST(UriEscape, AppendsToWhatTheOutputHolds) {
    std::string out = "status=";
    yu::URI_Escape(out, "ok now", 0, -1);
    EXPECT_EQ(out, "status=ok%20now");
}

}  // namespace
