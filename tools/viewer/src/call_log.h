#pragma once

#include <cstdio>
#include <string>

namespace viewer {

// The call log: one line per event, appended and flushed at once, so that a test can read it
// while the viewer runs and after it has ended (format: tools/viewer/README.md).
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
    std::FILE* m_file = nullptr;
};

}  // namespace viewer
