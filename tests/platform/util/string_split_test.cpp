/*
 * Checks yu::StringSplit with a table of texts: it cuts at each of the given separator characters,
 * so n separators give n + 1 pieces, and it neither trims nor drops any.
 */
#include "yu/string_split.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char* text;
    const char* separators;
    std::vector<std::string> pieces;
};

TEST(StringSplit, CutsAtEverySeparatorKeepingEmptyPieces) {
    const SplitCase cases[] = {
        {"en,de, fr", ",", {"en", "de", " fr"}},
        {"a,,b", ",", {"a", "", "b"}},
        {"a,", ",", {"a", ""}},
        {",a", ",", {"", "a"}},
        {"", ",", {""}},
        {"abc", ",", {"abc"}},
        {"a;b,c", ",;", {"a", "b", "c"}},
        {"abc", "", {"abc"}},
    };
    for (const SplitCase& c : cases) {
        // The old entry shows that the result replaces the vector's contents.
        std::vector<std::string> pieces{"stale"};
        yu::StringSplit(c.text, pieces, c.separators);
        EXPECT_EQ(pieces, c.pieces) << '"' << c.text << "\" at \"" << c.separators << '"';
    }
}

}  // namespace
