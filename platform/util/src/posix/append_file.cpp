#include "yu/append_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace yu {

// One write of an O_APPEND descriptor lands whole at the end of a regular file.
AppendFile::AppendFile(const std::string& path)
    : m_native(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666)) {}

AppendFile::~AppendFile() {
    if (IsOpen()) {
        ::close(static_cast<int>(m_native));
    }
}

bool AppendFile::IsOpen() const noexcept {
    return m_native >= 0;
}

bool AppendFile::Append(const std::string& text) noexcept {
    if (!IsOpen()) {
        return false;
    }
    ssize_t written;
    do {
        written = ::write(static_cast<int>(m_native), text.data(), text.size());
    } while (written < 0 && errno == EINTR);
    return written == static_cast<ssize_t>(text.size());
}

}  // namespace yu
