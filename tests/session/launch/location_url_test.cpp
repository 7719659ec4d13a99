/*
 * Feeds LmPluginUtil::BuildLocationUrl with lists of names and values split at semicolons and
 * compares the returned flag, the URL and the trace texts. An accepted call gives the scheme, the
 * value of pathToModel, the pairs in list order and LMQConnectionID last. A refused call must
 * return false and leave the caller's string alone. The first test goes through a table of inputs,
 * the second reads the trace of three calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/launch/lm_plugin_util.h"
#include "yp/trace_capture.h"

namespace {

// Not empty, so that a URL cleared by a refused call shows up as a difference.
constexpr char kUntouched[] = "untouched";

struct UrlCase {
    const char* name;
    std::string names;
    std::string values;
    std::string connectionId;
    const char* expected;  // null: false, the URL left as it was
};

TEST(BuildLocationUrl, JoinsTheParametersAndTheConnectionId) {
    // Names and values pair by position, empty elements included: ";serverURL;;pathToModel" with
    // "x;S;;P" gives four pairs, the third being a bare "=". Within names and values the
    // characters & = ? # % and control characters become percent codes, so "42&admin=1" stays one
    // value, 42%26admin%3D1.
    const UrlCase cases[] = {
        {"the three parameters", "serverURL;pathToModel;oid", "S;P;42", "7",
         "__lmbnfs://P?serverURL=S&pathToModel=P&oid=42&LMQConnectionID=7"},
        {"a final separator adds nothing", "serverURL;pathToModel;oid;", "S;P;42;", "7",
         "__lmbnfs://P?serverURL=S&pathToModel=P&oid=42&LMQConnectionID=7"},
        {"no path: the pairs follow the scheme", "serverURL;oid", "S;42", "7",
         "__lmbnfs://?serverURL=S&oid=42&LMQConnectionID=7"},
        {"empty elements between and before separators", ";serverURL;;pathToModel", "x;S;;P", "7",
         "__lmbnfs://P?=x&serverURL=S&=&pathToModel=P&LMQConnectionID=7"},
        {"the last match counts", "pathToModel;serverURL;pathToModel", "P1;S;P2", "7",
         "__lmbnfs://P2?pathToModel=P1&serverURL=S&pathToModel=P2&LMQConnectionID=7"},
        {"an empty connection id", "serverURL;", "S;", "",
         "__lmbnfs://?serverURL=S&LMQConnectionID="},
        {"kept as they are: / : blanks + and other bytes", "serverURL;pathToModel;",
         "http://h:8080/a b+c;dir/\xC3\xA9t\xC3\xA9.svg;", "7",
         "__lmbnfs://dir/\xC3\xA9t\xC3\xA9.svg?serverURL=http://h:8080/a b+c&"
         "pathToModel=dir/\xC3\xA9t\xC3\xA9.svg&LMQConnectionID=7"},
        {"a value cannot add a key", "serverURL;oid;", "S;42&admin=1;", "7",
         "__lmbnfs://?serverURL=S&oid=42%26admin%3D1&LMQConnectionID=7"},
        {"a name cannot add a key", "serverURL;x=1&admin;", "S;2;", "7",
         "__lmbnfs://?serverURL=S&x%3D1%26admin=2&LMQConnectionID=7"},
        {"query, fragment and percent in the path and values", "serverURL;pathToModel;q;",
         "S;dir/m?x=1#f;50%;", "7",
         "__lmbnfs://dir/m%3Fx%3D1%23f?serverURL=S&pathToModel=dir/m%3Fx%3D1%23f&q=50%25"
         "&LMQConnectionID=7"},
        {"control characters", "serverURL;q;", std::string("S;a\r\n\tb\x7F\x01", 9) + ";", "7",
         "__lmbnfs://?serverURL=S&q=a%0D%0A%09b%7F%01&LMQConnectionID=7"},
        {"the connection id is escaped too", "serverURL;", "S;", "7&LMQConnectionID=8#",
         "__lmbnfs://?serverURL=S&LMQConnectionID=7%26LMQConnectionID%3D8%23"},
        {"lists of different lengths", "serverURL;pathToModel;oid", "S;P", "7", nullptr},
        {"no serverURL", "pathToModel;oid", "P;42", "7", nullptr},
        {"names are compared by case", "serverurl;pathToModel", "S;P", "7", nullptr},
        {"a text without a separator is an empty list", "serverURL", "S", "7", nullptr},
        {"nothing at all", "", "", "7", nullptr},
    };
    const LmPluginUtil util;
    for (const UrlCase& c : cases) {
        std::string url = kUntouched;
        const bool built = util.BuildLocationUrl(c.names, c.values, c.connectionId, url);
        EXPECT_EQ(built, c.expected != nullptr) << c.name;
        // A null expected never reaches the comparison; kUntouched takes its place.
        EXPECT_EQ(url, c.expected ? c.expected : kUntouched) << c.name;
    }
}

TEST(BuildLocationUrl, TracesTheComparedNamesAndThePathPosition) {
    const LmPluginUtil util;
    // Has to exist before the calls whose texts it collects.
    yp::ScopedTraceCapture capture("lmplugin/LmPluginUtil");
    std::string url;
    EXPECT_TRUE(util.BuildLocationUrl("serverURL;pathToModel;oid%s", "S;P;42", "7", url));
    EXPECT_FALSE(util.BuildLocationUrl("oid;", "42;", "7", url));
    EXPECT_FALSE(util.BuildLocationUrl("serverURL;oid", "S", "7", url));
    // The index counts from 0, so pathToModel as the second name gives 1, and -1 stands for none.
    // The %s must come out as written. The third call adds nothing: "S" has no separator and
    // counts as an empty list against two names.
    EXPECT_EQ(capture->Texts("lmplugin", "LmPluginUtil"),
              (std::vector<std::string>{"Compare param serverURL\n", "Compare param pathToModel\n",
                                        "Compare param oid%s\n", "pathToModelIndex = 1\n",
                                        "Compare param oid\n", "pathToModelIndex = -1\n"}));
}

}  // namespace
