/*
 * Reads the viewer's call log by parsing the whole file afresh on each request, with no state kept
 * between reads. Lines splits the file into complete lines, ParseLine cuts each into a kind and
 * fields, and AsCall turns "call" lines into records. The two waits repeat this until a match or
 * the deadline, so they also find entries logged before the wait began.
 */
#include "support/viewer_log.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace support {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(5);

// The end of the quoted value that starts at position (its closing quote's next position).
std::size_t QuotedEnd(const std::string& text, std::size_t position) {
    const char quote = text[position++];
    while (position < text.size() && text[position] != quote) {
        // A backslash skips the next character too, so an escaped quote does not end the value.
        // Without a closing quote the result lies past the end of the text, which FieldEnd clamps.
        position += text[position] == '\\' ? 2 : 1;
    }
    return position + 1;
}

// The end of the field that starts at position: a word, a quoted value or a bracketed group.
std::size_t FieldEnd(const std::string& text, std::size_t position) {
    // The position must lie inside the text, as the first character is read before any check.
    // Blanks end a field only at depth 0, so [1 2] stays one field.
    int depth = 0;
    do {
        const char character = text[position];
        if (character == '"' || character == '\'') {
            position = QuotedEnd(text, position);
            // Goes to the loop condition, so brackets inside quotes never count towards the depth.
            continue;
        }
        if (character == '[' || character == '(') {
            ++depth;
        } else if (character == ']' || character == ')') {
            --depth;
        }
        ++position;
    } while (position < text.size() && (depth > 0 || text[position] != ' '));
    return std::min(position, text.size());
}

LogLine ParseLine(const std::string& text) {
    LogLine line;
    line.text = text;
    const std::size_t blank = text.find(' ');
    line.kind = text.substr(0, blank);
    if (blank != std::string::npos) {
        line.fields = SplitLogFields(text.substr(blank + 1));
    }
    return line;
}

}  // namespace

std::vector<std::string> SplitLogFields(const std::string& text) {
    std::vector<std::string> fields;
    std::size_t position = 0;
    while (position < text.size()) {
        // Runs of blanks yield no empty fields: 3 doc "a b" [1 2] gives four fields.
        if (text[position] == ' ') {
            ++position;
            continue;
        }
        const std::size_t end = FieldEnd(text, position);
        fields.push_back(text.substr(position, end - position));
        position = end;
    }
    return fields;
}

std::string Unquote(const std::string& quoted) {
    std::string text;
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        char character = quoted[i];
        // The second condition keeps the closing quote from being taken as an escape code; a
        // backslash right before it stays as it is.
        if (character == '\\' && i + 2 < quoted.size()) {
            const char code = quoted[++i];
            switch (code) {
                case 'n':
                    character = '\n';
                    break;
                case 'r':
                    character = '\r';
                    break;
                case 't':
                    character = '\t';
                    break;
                case 'x':
                    // Two hex digits follow the x: \x41 becomes A, and the index then moves past
                    // both.
                    character = static_cast<char>(
                        std::strtol(quoted.substr(i + 1, 2).c_str(), nullptr, 16));
                    i += 2;
                    break;
                default:
                    character = code;
                    break;
            }
        }
        text += character;
    }
    return text;
}

bool SelectorMatches(const std::string& selector, const std::string& name) {
    if (selector == name) {
        return true;
    }
    // Move matches Move__II but not MoveAll__II. The prefix test comes first: it fails for a
    // selector shorter than the name, which keeps the last compare within range.
    return name.find("__") == std::string::npos && selector.compare(0, name.size(), name) == 0 &&
           selector.compare(name.size(), 2, "__") == 0;
}

std::optional<CallRecord> AsCall(const LogLine& line) {
    // Number, object, interface and selector are required; arguments may be absent.
    if (line.kind != "call" || line.fields.size() < 4) {
        return std::nullopt;
    }
    CallRecord call;
    call.number = std::atoi(line.fields[0].c_str());
    call.object = line.fields[1];
    call.interfaceName = line.fields[2];
    call.selector = line.fields[3];
    call.arguments.assign(line.fields.begin() + 4, line.fields.end());
    return call;
}

std::vector<LogLine> ViewerLog::Lines() const {
    std::ifstream file(m_path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    const std::string text = content.str();
    std::vector<LogLine> lines;
    std::size_t start = 0;
    // Text after the last line feed is left for a later read, when its line may be complete.
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         end = text.find('\n', start)) {
        // Drops the carriage return: for "ab\r\n" end is 3 and the length 2. The end > start test
        // keeps an empty line from looking at the character before it.
        const std::size_t length = end - start - (end > start && text[end - 1] == '\r' ? 1 : 0);
        lines.push_back(ParseLine(text.substr(start, length)));
        start = end + 1;
    }
    return lines;
}

std::vector<CallRecord> ViewerLog::Calls() const {
    std::vector<CallRecord> calls;
    for (const LogLine& line : Lines()) {
        if (auto call = AsCall(line)) {
            calls.push_back(std::move(*call));
        }
    }
    return calls;
}

std::optional<LogLine> ViewerLog::WaitForLine(const std::function<bool(const LogLine&)>& match,
                                              Clock::duration timeout) const {
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        for (const LogLine& line : Lines()) {
            // Each pass starts again at the first line, so match can see the same line many times
            // and should not count calls to itself.
            if (match(line)) {
                return line;
            }
        }
        if (Clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

std::optional<CallRecord> ViewerLog::WaitForCall(const std::string& selector,
                                                 Clock::duration timeout, int occurrence,
                                                 const std::string& object) const {
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        // Restarts with each pass because the whole log is counted again.
        int seen = 0;
        for (CallRecord& call : Calls()) {
            // The increment comes last, so only calls that pass both tests are counted.
            if (SelectorMatches(call.selector, selector) &&
                (object.empty() || call.object == object) && ++seen == occurrence) {
                return std::move(call);
            }
        }
        if (Clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

std::string CallText(const CallRecord& call) {
    std::string text = call.object + " " + call.selector;
    for (const std::string& argument : call.arguments) {
        text += " " + argument;
    }
    return text;
}

std::vector<std::string> CallTexts(const ViewerLog& log, std::size_t from) {
    std::vector<std::string> texts;
    const std::vector<CallRecord> calls = log.Calls();
    // An index at or past the end gives an empty list; from 3 with five calls gives the last two.
    for (std::size_t i = from; i < calls.size(); ++i) {
        texts.push_back(CallText(calls[i]));
    }
    return texts;
}

}  // namespace support
