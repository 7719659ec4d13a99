#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace viewer {

// One lexical piece of a scenario or call-log line.
struct Token {
    enum class Kind {
        Word,        // a run of characters up to a blank, a quote, a bracket or "#"
        Text,        // "..." with its escapes resolved
        Character,   // '.' with its escape resolved
        ListOpen,    // [
        ListClose,   // ]
        GroupOpen,   // (
        GroupClose,  // )
    };
    Kind kind;
    std::string text;
};

// A line that cannot be split: an unterminated quote, an unknown escape.
class SyntaxError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Splits one line; a "#" outside quotes starts a comment that runs to the end of the line.
std::vector<Token> SplitLine(const std::string& line);

}  // namespace viewer
