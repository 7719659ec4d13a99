/*
 * Turns the viewer's events into single lines of text and appends them to a file. The free
 * functions only build a line, and CallLog::Write stores it, so a caller combines the two. Each
 * line starts with a word for its kind, followed by names and values; free text is quoted so that
 * it stays one field. Tests compare these lines literally, so a change of wording or spacing
 * breaks them.
 */
#include "call_log.h"

#include <stdexcept>

#include "value_text.h"

namespace viewer {

CallLog::CallLog(const std::string& path) : m_file(std::make_unique<yu::AppendFile>(path)) {
    if (!m_file->IsOpen()) {
        throw std::runtime_error("cannot open the call log \"" + path + "\"");
    }
}

CallLog::~CallLog() = default;

// Does nothing for a default-constructed log, which has no file. The newline goes into the same
// Append as the text, so that the lines of viewers sharing the file are not torn apart.
void CallLog::Write(const std::string& line) {
    if (m_file) {
        m_file->Append(line + '\n');
    }
}

std::string StartLine(const std::vector<std::string>& arguments) {
    std::string line = "start";
    for (const std::string& argument : arguments) {
        line += ' ';
        line += QuoteText(argument);
    }
    return line;
}

std::string PublishLine(const std::string& object, const std::string& interfaceName,
                        const std::string& name) {
    return "publish " + object + " " + interfaceName + " " + QuoteText(name);
}

// No space stands before the values because FormatValues brings its own: with -7 the line ends in
// "SetCurrentSheet__Il -7", without values in the bare selector.
std::string CallLine(int number, const std::string& object, const std::string& interfaceName,
                     const std::string& selector, const std::vector<Value>& inputs) {
    return "call " + std::to_string(number) + " " + object + " " + interfaceName + " " + selector +
           FormatValues(inputs);
}

std::string RejectLine(int number, const std::string& object, const std::string& interfaceName,
                       const std::string& why) {
    return "reject " + std::to_string(number) + " " + object + " " + interfaceName + " " +
           QuoteText(why);
}

std::string SendLine(const std::string& target, const std::string& interfaceName,
                     const std::string& selector, const std::vector<Value>& inputs) {
    return "send " + target + " " + interfaceName + " " + selector + FormatValues(inputs);
}

std::string ReplyLine(const std::string& selector, const std::vector<Value>& values) {
    return "reply " + selector + FormatValues(values);
}

std::string FailLine(const std::string& selector, const std::string& what) {
    return "fail " + selector + " " + QuoteText(what);
}

// Carries the number of the call it answers, so "empty 1 ..." belongs to "call 1 ...".
std::string EmptyReplyLine(int number, const std::string& selector) {
    return "empty " + std::to_string(number) + " " + selector;
}

std::string SkipLine(const std::string& target, const std::string& selector) {
    return "skip " + target + " " + selector;
}

std::string NotifyLine(const std::string& observer, const std::vector<Value>& values) {
    return "notify " + observer + FormatValues(values);
}

std::string ErrorLine(const std::string& message) {
    return "error " + QuoteText(message);
}

std::string ExitLine(int code) {
    return "exit " + std::to_string(code);
}

std::string CrashLine() {
    return "crash";
}

std::string HangLine() {
    return "hang";
}

std::string EndLine(const std::string& reason) {
    return "end " + QuoteText(reason);
}

}  // namespace viewer
