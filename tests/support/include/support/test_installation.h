#pragma once

#include <string>

namespace support {

// The test installation: the build's bin folder, where the stand-in viewer "quarn" lies beside
// the tests and the libraries. The installation lookup finds it through QUARN_INSTALLATION.
std::string InstallationFolder();

// The stand-in viewer's path in the test installation.
std::string ViewerExecutable();

// A new empty file in the system's temporary folder, holding text; removed when destroyed.
class TemporaryFile {
  public:
    TemporaryFile(const std::string& prefix, const std::string& suffix,
                  const std::string& text = "");
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::string& Path() const noexcept { return m_path; }

  private:
    std::string m_path;
};

}  // namespace support
