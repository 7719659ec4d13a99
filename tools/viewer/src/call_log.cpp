#include "call_log.h"

#include <stdexcept>

namespace viewer {

CallLog::CallLog(const std::string& path) : m_file(std::fopen(path.c_str(), "ab")) {
    if (!m_file) {
        throw std::runtime_error("cannot open the call log \"" + path + "\"");
    }
}

CallLog::~CallLog() {
    if (m_file) {
        std::fclose(m_file);
    }
}

void CallLog::Write(const std::string& line) {
    if (!m_file) {
        return;
    }
    std::fwrite(line.data(), 1, line.size(), m_file);
    std::fputc('\n', m_file);
    std::fflush(m_file);
}

}  // namespace viewer
