#pragma once

#include <memory>
#include <string>
#include <vector>

#include "value.h"
#include "yu/append_file.h"

namespace viewer {

// The call log: one line per event, appended at once and whole, so that a test can read it while
// the viewer runs and after it has ended, and the viewers of one test can share it (format:
// tools/viewer/README.md).
class CallLog {
  public:
    // A log that writes nowhere.
    CallLog() = default;
    // Appends to the file at path; throws std::runtime_error when it cannot be opened.
    explicit CallLog(const std::string& path);
    ~CallLog();
    CallLog(const CallLog&) = delete;
    CallLog& operator=(const CallLog&) = delete;

    void Write(const std::string& line);

  private:
    std::unique_ptr<yu::AppendFile> m_file;
};

// The lines of the call log, one function per kind (format: tools/viewer/README.md). Names are
// the scenario's object names, "$N" or kept names; values as value_text.h writes them.

std::string StartLine(const std::vector<std::string>& arguments);
std::string PublishLine(const std::string& object, const std::string& interfaceName,
                        const std::string& name);
// A call received: its number (1, 2, ... in order of arrival), object, interface, selector and
// the values of its in-parameters.
std::string CallLine(int number, const std::string& object, const std::string& interfaceName,
                     const std::string& selector, const std::vector<Value>& inputs);
// A message received that is not a call of the object's interface, answered as an error.
std::string RejectLine(int number, const std::string& object, const std::string& interfaceName,
                       const std::string& why);
// A call made on an object of the peer, and the reply of a two-way one.
std::string SendLine(const std::string& target, const std::string& interfaceName,
                     const std::string& selector, const std::vector<Value>& inputs);
std::string ReplyLine(const std::string& selector, const std::vector<Value>& values);
std::string FailLine(const std::string& selector, const std::string& what);
// A call received that was answered with an empty reply.
std::string EmptyReplyLine(int number, const std::string& selector);
// A call not made because its target handle is null.
std::string SkipLine(const std::string& target, const std::string& selector);
std::string NotifyLine(const std::string& observer, const std::vector<Value>& values);
std::string ErrorLine(const std::string& message);
std::string ExitLine(int code);
std::string CrashLine();
std::string HangLine();
std::string EndLine(const std::string& reason);

}  // namespace viewer
