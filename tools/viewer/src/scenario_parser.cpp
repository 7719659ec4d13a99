#include "scenario_parser.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "line_tokens.h"

namespace viewer {
namespace {

// A fault of the line being read; Parser::Run adds where it is.
class LineError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The wire types that a "notify" step accepts. The error message in Notify spells out the same
// list, so change both together.
const char* const kScalarWireTypes[] = {"String",  "Int32",  "UInt32", "Int16", "Char",
                                        "Boolean", "Double", "Float",  "Int64", "UInt64"};

// The casts to unsigned char are needed because the character functions are undefined for negative
// char values, which bytes above 127 can be.
bool IsIdentifier(const std::string& text) {
    if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_')) {
        return false;
    }
    return std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

// Looks no further than the first character after an optional sign. That is enough to choose the
// error: "1x" is reported as a bad number, while a lone "-" is reported as no value at all.
bool LooksNumeric(const std::string& text) {
    std::size_t start = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    return start < text.size() &&
           (std::isdigit(static_cast<unsigned char>(text[start])) || text[start] == '.');
}

// Tries a signed 64-bit integer, then an unsigned one, then a floating-point number; the whole
// word must be used up. Base 0 reads "0x1F" as hexadecimal. 18446744073709551615 overflows the
// first attempt and passes the second, and "-2e3" passes the third.
bool IsNumber(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    std::strtoll(begin, &end, 0);
    if (*end == '\0' && errno == 0) {
        return true;
    }
    errno = 0;
    std::strtoull(begin, &end, 0);
    // strtoull accepts a minus sign and wraps the value round, so negative words are kept out of
    // this branch.
    if (*end == '\0' && errno == 0 && text[0] != '-') {
        return true;
    }
    std::strtod(begin, &end);
    return *end == '\0';
}

// The tokens of one line, read from left to right.
class Cursor {
  public:
    explicit Cursor(std::vector<Token> tokens) : m_tokens(std::move(tokens)) {}

    bool AtEnd() const { return m_position == m_tokens.size(); }
    // The caller must have checked AtEnd first; Take does so itself.
    const Token& Peek() const { return m_tokens[m_position]; }
    // The text in "what" completes the error message. The returned reference stays valid while the
    // cursor moves on, because m_tokens is not changed after construction.
    const Token& Take(const char* what) {
        if (AtEnd()) {
            throw LineError(std::string("missing ") + what);
        }
        return m_tokens[m_position++];
    }
    std::string Word(const char* what) {
        const Token& token = Take(what);
        if (token.kind != Token::Kind::Word) {
            throw LineError(std::string("expected ") + what);
        }
        return token.text;
    }
    // Matches unquoted words only: a quoted "start" is a Text token and is refused by Word.
    void Expect(const char* word) {
        if (Word(word) != word) {
            throw LineError(std::string("expected \"") + word + "\"");
        }
    }
    void ExpectEnd() {
        if (!AtEnd()) {
            throw LineError("unexpected \"" + Peek().text + "\" at the end of the line");
        }
    }

  private:
    std::vector<Token> m_tokens;
    std::size_t m_position = 0;
};

std::string Name(Cursor& cursor, const char* what) {
    std::string name = cursor.Word(what);
    if (!IsIdentifier(name)) {
        throw LineError(std::string("not a name: \"") + name + "\" (" + what + ")");
    }
    return name;
}

// Accepts "$" and one to three digits, so the result lies between 0 and 999 and atoi cannot
// overflow: "$12" gives 12.
int ArgumentIndex(const std::string& word) {
    if (word.size() < 2 || word[0] != '$' ||
        !std::all_of(word.begin() + 1, word.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) ||
        word.size() > 4) {
        throw LineError("not an argument reference: \"" + word + "\" (write $0, $1, ...)");
    }
    return std::atoi(word.c_str() + 1);
}

int Argument(Cursor& cursor) {
    return ArgumentIndex(cursor.Word("an argument ($N)"));
}

// Both bounds are inclusive. The base is fixed at 10, unlike in IsNumber: "010" is ten here, and
// "0x10" is refused because reading stops at the "x".
std::int64_t Integer(Cursor& cursor, const char* what, std::int64_t low, std::int64_t high) {
    const std::string word = cursor.Word(what);
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(word.c_str(), &end, 10);
    if (word.empty() || *end != '\0' || errno != 0 || value < low || value > high) {
        std::ostringstream message;
        message << "expected " << what << " from " << low << " to " << high << ", not \"" << word
                << "\"";
        throw LineError(message.str());
    }
    return value;
}

// The order of the tests decides the meaning. "true", "false" and "null" are also identifiers, so
// they must be matched before the last test, which takes any other identifier as a kept handle.
Literal WordLiteral(const std::string& word) {
    Literal literal;
    if (word == "true") {
        literal.kind = Literal::Kind::True;
    } else if (word == "false") {
        literal.kind = Literal::Kind::False;
    } else if (word == "null") {
        literal.kind = Literal::Kind::Null;
    } else if (word[0] == '@') {
        literal.kind = Literal::Kind::Object;
        literal.text = word.substr(1);
        if (!IsIdentifier(literal.text)) {
            throw LineError("not an object name: \"" + word + "\"");
        }
    } else if (word[0] == '$') {
        literal.kind = Literal::Kind::Argument;
        literal.index = ArgumentIndex(word);
    } else if (LooksNumeric(word)) {
        if (!IsNumber(word)) {
            throw LineError("not a number: \"" + word + "\"");
        }
        literal.kind = Literal::Kind::Number;
        literal.text = word;
    } else if (IsIdentifier(word)) {
        literal.kind = Literal::Kind::Kept;
        literal.text = word;
    } else {
        throw LineError("not a value: \"" + word + "\"");
    }
    return literal;
}

// Declared ahead because Items and ParseLiteral call each other for nested values.
Literal ParseLiteral(Cursor& cursor);

// Runs after ParseLiteral has taken the opening bracket. "[(1 2) 3]" becomes a List of two items,
// the first a Group of two, and "[]" an empty List. A closing bracket of the wrong kind goes on to
// ParseLiteral, which refuses it.
Literal Items(Cursor& cursor, Literal::Kind kind, Token::Kind close) {
    Literal literal;
    literal.kind = kind;
    for (;;) {
        if (cursor.AtEnd()) {
            throw LineError(kind == Literal::Kind::List ? "missing ]" : "missing )");
        }
        if (cursor.Peek().kind == close) {
            cursor.Take("");
            return literal;
        }
        literal.items.push_back(ParseLiteral(cursor));
    }
}

Literal ParseLiteral(Cursor& cursor) {
    const Token& token = cursor.Take("a value");
    switch (token.kind) {
        case Token::Kind::Word:
            return WordLiteral(token.text);
        case Token::Kind::Text:
            return {Literal::Kind::Text, token.text, 0, {}};
        case Token::Kind::Character:
            return {Literal::Kind::Character, token.text, 0, {}};
        case Token::Kind::ListOpen:
            return Items(cursor, Literal::Kind::List, Token::Kind::ListClose);
        case Token::Kind::GroupOpen:
            return Items(cursor, Literal::Kind::Group, Token::Kind::GroupClose);
        default:
            throw LineError("unexpected \"" + token.text + "\"");
    }
}

// Reads to the end of the line, so the values must come last, and callers need no ExpectEnd after
// it. No values at all is a valid result.
std::vector<Literal> Literals(Cursor& cursor) {
    std::vector<Literal> values;
    while (!cursor.AtEnd()) {
        values.push_back(ParseLiteral(cursor));
    }
    return values;
}

std::string Text(Cursor& cursor, const char* what) {
    const Token& token = cursor.Take(what);
    if (token.kind != Token::Kind::Text) {
        throw LineError(std::string("expected ") + what + " in double quotes");
    }
    return token.text;
}

// A replaced item keeps the position of the earlier one; a new key goes to the end.
template <class Item, class SameKey>
void Replace(std::vector<Item>& items, Item item, SameKey sameKey) {
    auto found = std::find_if(items.begin(), items.end(), sameKey);
    if (found != items.end()) {
        *found = std::move(item);
    } else {
        items.push_back(std::move(item));
    }
}

class Parser {
  public:
    Parser(Scenario& scenario, const std::string& origin, int depth)
        : m_scenario(scenario), m_origin(origin), m_depth(depth) {}

    // Blank lines and comments are counted too, so the numbers match the text. A ScenarioError
    // from an included text is neither of the two types caught here and passes through with its
    // own place.
    void Run(const std::string& text) {
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            ++m_lineNumber;
            try {
                ParseLine(line);
            } catch (const SyntaxError& error) {
                throw ScenarioError(Where() + ": " + error.what());
            } catch (const LineError& error) {
                throw ScenarioError(Where() + ": " + error.what());
            }
        }
        if (m_block) {
            // Goes back to the line that opened the block, which tells more than the last line of
            // the text.
            m_lineNumber = m_blockLine;
            throw ScenarioError(Where() + ": block without \"end\"");
        }
    }

  private:
    std::string Where() const { return m_origin + ":" + std::to_string(m_lineNumber); }

    void ParseLine(const std::string& line) {
        Cursor cursor(SplitLine(line));
        if (cursor.AtEnd()) {
            return;
        }
        const std::string keyword = cursor.Word("a keyword");
        // Inside a block just steps and "end" are known, so declarations, includes and further
        // blocks cannot be nested in it.
        if (m_block) {
            BlockLine(keyword, cursor);
        } else {
            TopLine(keyword, cursor);
        }
    }

    void TopLine(const std::string& keyword, Cursor& cursor) {
        if (keyword == "include") {
            Include(cursor);
        } else if (keyword == "object") {
            Object(cursor);
        } else if (keyword == "answer") {
            AnswerLine(cursor);
        } else if (keyword == "on") {
            OpenRule(cursor);
        } else if (keyword == "at") {
            cursor.Expect("start");
            cursor.ExpectEnd();
            OpenBlock();
            m_startBlock = true;
        } else {
            throw LineError("unknown keyword \"" + keyword + "\"");
        }
    }

    void Include(Cursor& cursor) {
        cursor.Expect("default");
        cursor.ExpectEnd();
        // The caller's text has depth 0 and an included one depth 1, so an "include" within the
        // default text ends here instead of recursing without end.
        if (m_depth > 0) {
            throw LineError("the default scenario cannot include itself");
        }
        // The inner Parser has its own line count and block state but fills the same Scenario.
        // Position therefore matters: entries after the include replace default ones with the same
        // key, while entries before it are themselves replaced.
        Parser(m_scenario, "default", m_depth + 1).Run(DefaultScenarioText());
    }

    void Object(Cursor& cursor) {
        // Braces guarantee evaluation from left to right, so the name is taken from the cursor
        // before the interface name. The same holds for the other braced steps and declarations
        // that read from the cursor.
        ObjectDeclaration object{Where(), Name(cursor, "an object name"),
                                 cursor.Word("an interface name")};
        cursor.ExpectEnd();
        if (object.interfaceName.find("::") == std::string::npos) {
            throw LineError("not an interface name: \"" + object.interfaceName + "\"");
        }
        // Copied because the object is moved into Replace, after which the comparison could no
        // longer rely on its name. AnswerLine and CloseBlock copy their keys for the same reason.
        const std::string name = object.name;
        Replace(m_scenario.objects, std::move(object),
                [&](const ObjectDeclaration& other) { return other.name == name; });
    }

    void AnswerLine(Cursor& cursor) {
        Answer answer{Where(), Name(cursor, "an object name"), cursor.Word("a selector"), {}};
        cursor.Expect("->");
        answer.values = Literals(cursor);
        const std::string object = answer.object;
        const std::string selector = answer.selector;
        // Selectors are compared as written, so a full selector and its bare method name count as
        // two keys here.
        Replace(m_scenario.answers, std::move(answer), [&](const Answer& other) {
            return other.object == object && other.selector == selector;
        });
    }

    void OpenRule(Cursor& cursor) {
        // The rule waits in m_rule without steps and reaches the scenario when CloseBlock meets
        // its "end".
        m_rule = Rule{Where(), Name(cursor, "an object name"), cursor.Word("a selector"), {}};
        cursor.ExpectEnd();
        OpenBlock();
        m_startBlock = false;
    }

    void OpenBlock() {
        m_block = true;
        m_blockLine = m_lineNumber;
        // The last CloseBlock moved the steps away, which leaves the vector in an unspecified
        // state; clearing makes it empty again.
        m_steps.clear();
    }

    void CloseBlock(Cursor& cursor) {
        cursor.ExpectEnd();
        m_block = false;
        if (m_startBlock) {
            // Replaces the whole earlier start block, including one from the default scenario; the
            // steps are not appended. An empty block thus removes them.
            m_scenario.start = std::move(m_steps);
            return;
        }
        m_rule.steps = std::move(m_steps);
        const std::string object = m_rule.object;
        const std::string selector = m_rule.selector;
        Replace(m_scenario.rules, std::move(m_rule), [&](const Rule& other) {
            return other.object == object && other.selector == selector;
        });
    }

    void BlockLine(const std::string& keyword, Cursor& cursor) {
        if (keyword == "end") {
            CloseBlock(cursor);
            return;
        }
        m_steps.push_back(StepLine(keyword, cursor));
    }

    Step StepLine(const std::string& keyword, Cursor& cursor) {
        if (keyword == "call") {
            return Call(cursor, 1);
        }
        if (keyword == "repeat") {
            const auto count = static_cast<std::uint32_t>(
                Integer(cursor, "a repeat count", 1, std::numeric_limits<std::int32_t>::max()));
            const std::string repeated = cursor.Word("call or notify");
            if (repeated == "call") {
                return Call(cursor, count);
            }
            if (repeated == "notify") {
                return Notify(cursor, count);
            }
            throw LineError("a repeat is of a call or a notify, not \"" + repeated + "\"");
        }
        if (keyword == "keep") {
            KeepStep step{Where(), Name(cursor, "a name to keep the handle under"), 0};
            step.argument = Argument(cursor);
            cursor.ExpectEnd();
            return step;
        }
        if (keyword == "observe") {
            ObserveStep step{Where(), Name(cursor, "a name to keep the observer under"), 0, 0};
            step.first = Argument(cursor);
            step.second = Argument(cursor);
            cursor.ExpectEnd();
            return step;
        }
        if (keyword == "notify") {
            return Notify(cursor, 1);
        }
        if (keyword == "publish") {
            PublishStep step{Where(), Name(cursor, "an object name"), ""};
            step.name = Text(cursor, "a distinguished name");
            cursor.ExpectEnd();
            return step;
        }
        if (keyword == "wait") {
            WaitStep step{Where(), 0};
            step.milliseconds = static_cast<std::int32_t>(
                Integer(cursor, "milliseconds", 0, std::numeric_limits<std::int32_t>::max()));
            cursor.ExpectEnd();
            return step;
        }
        if (keyword == "exit") {
            ExitStep step{Where(), 0};
            if (!cursor.AtEnd()) {
                step.code = static_cast<int>(Integer(cursor, "an exit code", 0, 255));
            }
            cursor.ExpectEnd();
            return step;
        }
        if (keyword == "crash") {
            cursor.ExpectEnd();
            return CrashStep{Where()};
        }
        if (keyword == "hang") {
            cursor.ExpectEnd();
            return HangStep{Where()};
        }
        if (keyword == "empty") {
            cursor.Expect("reply");
            cursor.ExpectEnd();
            return EmptyReplyStep{Where()};
        }
        throw LineError("unknown step \"" + keyword + "\"");
    }

    Step Call(Cursor& cursor, std::uint32_t repeat) {
        CallStep step;
        step.where = Where();
        step.repeat = repeat;
        // WordLiteral sorts the word first, so "$0" and a kept name pass the test below, while
        // "null", "@name" and numbers are valid literals but no targets.
        step.target = WordLiteral(cursor.Word("a call target ($N or a kept name)"));
        if (step.target.kind != Literal::Kind::Argument &&
            step.target.kind != Literal::Kind::Kept) {
            throw LineError("a call target is an argument ($N) or a kept name");
        }
        step.selector = cursor.Word("a selector");
        step.values = Literals(cursor);
        return step;
    }

    Step Notify(Cursor& cursor, std::uint32_t repeat) {
        NotifyStep step;
        step.where = Where();
        step.name = Name(cursor, "an observer name");
        step.repeat = repeat;
        while (!cursor.AtEnd()) {
            const std::string type = cursor.Word("a wire type");
            if (std::find(std::begin(kScalarWireTypes), std::end(kScalarWireTypes), type) ==
                std::end(kScalarWireTypes)) {
                throw LineError("not a wire type: \"" + type +
                                "\" (String, Int32, UInt32, Int16, Char, Boolean, Double, "
                                "Float, Int64, UInt64)");
            }
            step.values.push_back({type, ParseLiteral(cursor)});
        }
        return step;
    }

    Scenario& m_scenario;
    const std::string m_origin;
    const int m_depth;
    int m_lineNumber = 0;
    bool m_block = false;
    // Tells CloseBlock where the steps go. Both kinds of opening line set it, so no value is left
    // over from the block before.
    bool m_startBlock = false;
    int m_blockLine = 0;
    Rule m_rule;
    std::vector<Step> m_steps;
};

}  // namespace

// The first fault throws, so the caller gets a complete scenario or none.
Scenario ParseScenario(const std::string& text, const std::string& origin) {
    Scenario scenario;
    Parser(scenario, origin, 0).Run(text);
    return scenario;
}

}  // namespace viewer
