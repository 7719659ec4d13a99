/*
 * Checks yu::Symbol, a text value the size of a pointer whose copies share one text. The tests
 * cover making symbols from C texts and standard strings, comparing, searching, cutting and
 * printing them, and copying them in several threads at once. Null and "" both lead to the empty
 * symbol. Searches and cuts outside the text give -1 or an empty symbol.
 */
#include "yu/symbol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <thread>
#include <vector>

namespace {

TEST(Symbol, IsThePointerSizedValueThatCrossesEveryCall) {
    EXPECT_EQ(sizeof(yu::Symbol), sizeof(void*));
}

TEST(Symbol, EveryEmptyTextMakesTheEmptySymbol) {
    // A typed null, so that the constructor and the comparison below take it as a C text.
    const char* null = nullptr;
    const yu::Symbol fromNull(null);
    const yu::Symbol fromEmptyText("");
    const yu::Symbol fromEmptyString{std::string()};
    for (const yu::Symbol* symbol :
         {&yu::Symbol::EMPTY, &fromNull, &fromEmptyText, &fromEmptyString}) {
        EXPECT_TRUE(symbol->empty());
        EXPECT_EQ(symbol->length(), 0u);
        ASSERT_NE(symbol->safe_c_str(), nullptr);
        EXPECT_STREQ(symbol->safe_c_str(), "");
        // For the empty symbol c_str gives null, while safe_c_str gives a readable "". Code that
        // passes the text on without a null check needs the latter.
        EXPECT_EQ(symbol->c_str(), nullptr);
        EXPECT_EQ(*symbol, yu::Symbol::EMPTY);
        EXPECT_EQ(*symbol, "");
        EXPECT_EQ(*symbol, null);
    }
}

TEST(Symbol, KeepsTheWholeTextOfAStandardString) {
    // The length is given because a constructor from the literal alone would stop at the zero
    // byte.
    const std::string withZero("a\0b", 3);
    const yu::Symbol symbol(withZero);
    EXPECT_EQ(symbol.length(), 3u);
    EXPECT_EQ(symbol.str(), withZero);
    EXPECT_EQ(symbol, withZero);
    // Up to the zero byte both texts are "a", so the comparison must take in the full length.
    EXPECT_NE(symbol, "a");
}

TEST(Symbol, CopiesShareTheTextAndOutliveTheOriginal) {
    yu::Symbol copy;
    {
        const yu::Symbol original(std::string("selector__IS"));
        copy = original;
        // Equal addresses show that the copy shares the text. The check after the scope shows that
        // the text lives on without the original.
        EXPECT_EQ(copy.c_str(), original.c_str());
    }
    EXPECT_EQ(copy, "selector__IS");
}

TEST(Symbol, AssignsFromEverySourceAndByMove) {
    yu::Symbol symbol("first");
    symbol = std::string("second");
    EXPECT_EQ(symbol, "second");
    symbol = "third";
    EXPECT_EQ(symbol, "third");
    yu::Symbol other("fourth");
    symbol = std::move(other);
    EXPECT_EQ(symbol, "fourth");
    const yu::Symbol& same = symbol;
    // Assigning a symbol to itself must not let go of the text before taking it again.
    symbol = same;
    EXPECT_EQ(symbol, "fourth");
    symbol = static_cast<const char*>(nullptr);
    EXPECT_TRUE(symbol.empty());
}

TEST(Symbol, ComparesWithSymbolsTextsAndStrings) {
    const yu::Symbol abc("abc");
    EXPECT_TRUE(abc == yu::Symbol(std::string("abc")));
    EXPECT_TRUE(abc == "abc");
    EXPECT_TRUE("abc" == abc);
    EXPECT_TRUE(abc == std::string("abc"));
    EXPECT_TRUE(std::string("abc") == abc);
    EXPECT_TRUE(abc != "abcd");
    EXPECT_TRUE(abc != "ab");
    EXPECT_TRUE(abc != yu::Symbol::EMPTY);
    // A text sorts before a longer one that it begins.
    EXPECT_TRUE(yu::Symbol("ZoomToAll") < yu::Symbol("ZoomToAll__Il"));
    // Order follows the character codes: 'D' (68) comes before '_' (95). Ignoring case would turn
    // this around, as 'd' is 100.
    EXPECT_TRUE(yu::Symbol("VisitDepth") < yu::Symbol("Visit_"));
    EXPECT_FALSE(abc < abc);
}

struct FindCase {
    const char* text;
    const char* needle;
    int start;
    int expected;
};

TEST(Symbol, FindsTextsFromAStartOrGivesMinusOne) {
    // In "a#b#c" the separators stand at 1 and 3, so a search from 2 gives 3 and one from 4 gives
    // -1. A start of 99 or -1 lies outside the text and finds nothing, while an empty needle is
    // found at the start.
    const FindCase cases[] = {
        {"a#b#c", "#", 0, 1},     {"a#b#c", "#", 2, 3},   {"a#b#c", "#", 4, -1},
        {"a#b#c", "b#c", 0, 2},   {"a#b#c", "x", 0, -1},  {"a#b#c", "", 0, 0},
        {"a#b#c", "#", 99, -1},   {"a#b#c", "#", -1, -1}, {"", "#", 0, -1},
        {"$!NAME!$", "!$", 0, 6},
    };
    for (const FindCase& c : cases) {
        EXPECT_EQ(yu::Symbol(c.text).find(c.needle, c.start), c.expected)
            << c.text << " / " << c.needle << " from " << c.start;
        // Needles of one character also go through the overload that takes a char, which must
        // agree with the one for texts.
        if (std::strlen(c.needle) == 1) {
            EXPECT_EQ(yu::Symbol(c.text).find(c.needle[0], c.start), c.expected)
                << c.text << " / '" << c.needle << "' from " << c.start;
        }
    }
}

TEST(Symbol, TakesSubstringsWithinItsText) {
    const yu::Symbol symbol("file.svg#view");
    EXPECT_EQ(symbol.substr(0, 8), "file.svg");
    EXPECT_EQ(symbol.substr(8), "#view");
    // The text has 13 characters, so a count of 100 is cut to the four that are left.
    EXPECT_EQ(symbol.substr(9, 100), "view");
    EXPECT_EQ(symbol.substr(13), "");
    // A start behind the end gives an empty symbol, where std::string::substr would throw.
    EXPECT_EQ(symbol.substr(50, 2), "");
    EXPECT_EQ(yu::Symbol::EMPTY.substr(0), "");
}

TEST(Symbol, ConvertsAndPrintsItsText) {
    const yu::Symbol symbol("http;https");
    const std::string converted = symbol;
    EXPECT_EQ(converted, "http;https");
    std::ostringstream printed;
    symbol.Print(printed);
    // The empty symbol prints nothing, so the two bars stand side by side.
    printed << '|' << yu::Symbol::EMPTY << '|' << symbol;
    EXPECT_EQ(printed.str(), "http;https||http;https");
}

TEST(Symbol, CopiesAcrossThreadsKeepTheTextAlive) {
    const yu::Symbol shared(std::string("shared across threads"));
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&shared] {
            for (int i = 0; i < 20000; ++i) {
                // Each round takes and drops a share of the same text in eight threads at once. A
                // count that lost an update could free the text while shared still uses it.
                yu::Symbol copy = shared;
                yu::Symbol moved = std::move(copy);
                ASSERT_EQ(moved.length(), shared.length());
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(shared, "shared across threads");
}

}  // namespace
