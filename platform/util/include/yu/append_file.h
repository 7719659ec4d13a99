#pragma once

#include <cstdint>
#include <string>

#include "yu/api.h"

namespace yu {

// A file that texts are appended to, each one landing whole at the file's end, also while
// other processes append to the same file. The path is a UTF-8 text.
class YUTIL_API AppendFile {
  public:
    // Opens the file at path, creating it when it is missing; IsOpen tells whether that worked.
    explicit AppendFile(const std::string& path);
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    bool IsOpen() const noexcept;
    // Appends the text in one piece; false when it could not be written whole.
    bool Append(const std::string& text) noexcept;

  private:
    std::intptr_t m_native;
};

}  // namespace yu
