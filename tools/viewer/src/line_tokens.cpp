/*
 * Cuts one line into tokens in a single pass from left to right. Run skips blanks, stops at the
 * end or at a "#", and passes the first character of the next token to Next, which chooses the
 * reader by it. The readers share m_position and leave it just behind what they took, so the next
 * one starts there. Brackets and quotes need no blanks around them: "a[1 2]" gives a, [, 1, 2 and
 * ].
 */
#include "line_tokens.h"

#include <cstring>

namespace viewer {
namespace {

// The carriage return counts as blank, so a line cut at "\n" from a text with CRLF ends keeps no
// stray character in its last word.
bool IsBlank(char character) {
    return character == ' ' || character == '\t' || character == '\r';
}

bool EndsWord(char character) {
    return IsBlank(character) || std::strchr("\"'[]()#", character) != nullptr;
}

// Gives 0 to 15, or -1 for a character that is no hexadecimal digit; HexEscape tests for the
// negative value.
int HexDigit(char character) {
    if (character >= '0' && character <= '9') {
        return character - '0';
    }
    if (character >= 'a' && character <= 'f') {
        return character - 'a' + 10;
    }
    if (character >= 'A' && character <= 'F') {
        return character - 'A' + 10;
    }
    return -1;
}

class Splitter {
  public:
    explicit Splitter(const std::string& line) : m_line(line) {}

    std::vector<Token> Run() {
        std::vector<Token> tokens;
        while (SkipBlanks()) {
            const char character = m_line[m_position];
            if (character == '#') {
                break;
            }
            tokens.push_back(Next(character));
        }
        return tokens;
    }

  private:
    bool SkipBlanks() {
        while (m_position < m_line.size() && IsBlank(m_line[m_position])) {
            ++m_position;
        }
        return m_position < m_line.size();
    }

    Token Next(char character) {
        switch (character) {
            case '"':
                return {Token::Kind::Text, Quoted('"')};
            case '\'': {
                std::string text = Quoted('\'');
                // Counts bytes after the escapes are resolved: '\x41' passes, while '' and a
                // character of several UTF-8 bytes are refused.
                if (text.size() != 1) {
                    throw SyntaxError("a character literal holds exactly one character");
                }
                return {Token::Kind::Character, text};
            }
            case '[':
                return Single(Token::Kind::ListOpen);
            case ']':
                return Single(Token::Kind::ListClose);
            case '(':
                return Single(Token::Kind::GroupOpen);
            case ')':
                return Single(Token::Kind::GroupClose);
            default:
                return {Token::Kind::Word, Word()};
        }
    }

    Token Single(Token::Kind kind) { return {kind, std::string(1, m_line[m_position++])}; }

    std::string Word() {
        const std::size_t start = m_position;
        while (m_position < m_line.size() && !EndsWord(m_line[m_position])) {
            ++m_position;
        }
        return m_line.substr(start, m_position - start);
    }

    // Starts on the opening quote. Blanks, brackets, "#" and the other kind of quote are plain
    // text in here.
    std::string Quoted(char quote) {
        std::string text;
        ++m_position;
        while (m_position < m_line.size()) {
            const char character = m_line[m_position++];
            if (character == quote) {
                return text;
            }
            // Escape takes the character behind the backslash as well, so an escaped quote does
            // not reach the test for the closing one.
            text += character == '\\' ? Escape() : character;
        }
        throw SyntaxError(std::string("missing closing ") + quote);
    }

    char Escape() {
        if (m_position >= m_line.size()) {
            throw SyntaxError("escape at the end of the line");
        }
        const char code = m_line[m_position++];
        switch (code) {
            case '\\':
            case '"':
            case '\'':
                return code;
            case 'n':
                return '\n';
            case 'r':
                return '\r';
            case 't':
                return '\t';
            case 'x':
                return HexEscape();
            default:
                throw SyntaxError(std::string("unknown escape \\") + code);
        }
    }

    // Takes exactly two digits: "\x414" is the byte 4 * 16 + 1 = 65 ("A") followed by a plain "4".
    char HexEscape() {
        if (m_position + 2 > m_line.size()) {
            throw SyntaxError("\\x needs two hexadecimal digits");
        }
        const int high = HexDigit(m_line[m_position]);
        const int low = HexDigit(m_line[m_position + 1]);
        if (high < 0 || low < 0) {
            throw SyntaxError("\\x needs two hexadecimal digits");
        }
        m_position += 2;
        return static_cast<char>(high * 16 + low);
    }

    // Held by reference, so the line must outlive the Splitter.
    const std::string& m_line;
    std::size_t m_position = 0;
};

}  // namespace

std::vector<Token> SplitLine(const std::string& line) {
    return Splitter(line).Run();
}

}  // namespace viewer
