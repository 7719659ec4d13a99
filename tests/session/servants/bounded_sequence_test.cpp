// What the bound on waiting notices keeps of a viewer's sequences, and the one trace of a cut.

#include "session/servants/bounded_sequence.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "yp/trace_capture.h"

namespace servants_test {
namespace {

// Plays notices written as words: B (begin), I (item) or E (end), followed by + when the bound
// has room and - when it has none. Gives one letter per notice: k kept, d dropped.
std::string Play(session::BoundedSequence& sequence, const std::string& notices) {
    std::istringstream words(notices);
    std::string kept;
    for (std::string word; words >> word;) {
        const bool room = word[1] == '+';
        const bool keep = word[0] == 'B'   ? sequence.KeepBegin(room)
                          : word[0] == 'I' ? sequence.KeepItem(room)
                                           : sequence.KeepEnd(room, "List of request 7");
        kept += keep ? 'k' : 'd';
    }
    return kept;
}

TEST(BoundedSequenceTest, KeepsWholeSequencesAndTracesEachCutOnceAtItsEnd) {
    const struct {
        const char* what;
        const char* notices;
        const char* kept;
        std::vector<std::string> traces;
    } cases[] = {
        {"room throughout", "B+ I+ I+ E+", "kkkk", {}},
        {"items beyond the bound; the end of a kept begin is kept",
         "B+ I+ I- I- E-",
         "kkddk",
         {"List of request 7 cut by its bound: 3 notices kept, 2 dropped"}},
        {"room again after a drop",
         "B+ I- I+ E+",
         "kdkk",
         {"List of request 7 cut by its bound: 3 notices kept, 1 dropped"}},
        {"a begin without room drops its sequence whole, end included",
         "B- I+ I+ E+",
         "dddd",
         {"List of request 7 cut by its bound: 0 notices kept, 4 dropped"}},
        {"a second begin before the end is one more notice",
         "B+ B- I+ E+",
         "kdkk",
         {"List of request 7 cut by its bound: 3 notices kept, 1 dropped"}},
        {"notices outside a sequence count with the next end",
         "I+ I- E+",
         "kdk",
         {"List of request 7 cut by its bound: 2 notices kept, 1 dropped"}},
        {"an end without room and without a begin",
         "E-",
         "d",
         {"List of request 7 cut by its bound: 0 notices kept, 1 dropped"}},
        {"each end begins a new count",
         "B+ I- E+ B+ I+ E+ B- E+",
         "kdkkkkdd",
         {"List of request 7 cut by its bound: 2 notices kept, 1 dropped",
          "List of request 7 cut by its bound: 0 notices kept, 2 dropped"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        yp::ScopedTraceCapture trace("lmplugin/LmPluginManager:3");
        session::BoundedSequence sequence;

        EXPECT_EQ(Play(sequence, c.notices), c.kept);
        EXPECT_EQ(trace->Texts("lmplugin", "LmPluginManager"), c.traces);
    }
}

}  // namespace
}  // namespace servants_test
