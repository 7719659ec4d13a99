#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace support {

// One line of the stand-in viewer's call log (format: tools/viewer/README.md).
struct LogLine {
    std::string kind;                 // "start", "call", "send", "reply", ...
    std::vector<std::string> fields;  // what follows the kind: words and values as written
    std::string text;                 // the whole line
};

// A "call" line: a call that the viewer received.
struct CallRecord {
    int number = 0;
    std::string object;
    std::string interfaceName;
    std::string selector;
    std::vector<std::string> arguments;  // the in-values as written: "\"text\"", "42", "[1 2]"
};

// Splits what follows a line's kind into words and values; quotes and brackets stay whole.
std::vector<std::string> SplitLogFields(const std::string& text);

// The text of a value written in double quotes, its escapes resolved.
std::string Unquote(const std::string& quoted);

// Whether a selector matches a name as scenarios write it: the full selector, or, for a name
// without "__", the method name.
bool SelectorMatches(const std::string& selector, const std::string& name);

// The call log of one viewer, read as it grows.
class ViewerLog {
  public:
    using Clock = std::chrono::steady_clock;

    explicit ViewerLog(std::string path) : m_path(std::move(path)) {}

    const std::string& Path() const noexcept { return m_path; }

    // Every complete line so far (a line still being written is left out).
    std::vector<LogLine> Lines() const;
    std::vector<CallRecord> Calls() const;

    // Waits until a line for which match is true is in the log, reading it every few
    // milliseconds; the line, or nothing after the time-out.
    std::optional<LogLine> WaitForLine(const std::function<bool(const LogLine&)>& match,
                                       Clock::duration timeout) const;
    // Waits for the occurrence-th call (from 1) of a selector, on any object or on object.
    std::optional<CallRecord> WaitForCall(const std::string& selector, Clock::duration timeout,
                                          int occurrence = 1, const std::string& object = "") const;

  private:
    std::string m_path;
};

// A call line's record; nothing for another kind of line.
std::optional<CallRecord> AsCall(const LogLine& line);

// A call as "object selector arguments...", the values as the log writes them.
std::string CallText(const CallRecord& call);

// The calls of the log from the index from on, each as CallText gives it.
std::vector<std::string> CallTexts(const ViewerLog& log, std::size_t from = 0);

}  // namespace support
