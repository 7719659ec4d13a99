#include "support/test_installation.h"

#include <fstream>
#include <stdexcept>

#include "yp/lm_info.h"
#include "yu/file_spec.h"
#include "yu/file_system.h"

namespace support {

std::string InstallationFolder() {
    return QUARN_TEST_INSTALLATION;
}

std::string ViewerExecutable() {
    std::string extension;
    yp::LmInfo::GetExeExtension(extension);
    yu::FileSpec file;
    file.SetLocation(InstallationFolder());
    file.SetFileBaseName("quarn");
    file.SetFileExtension(extension);
    std::string path;
    file.GetFileSpec(path);
    return path;
}

TemporaryFile::TemporaryFile(const std::string& prefix, const std::string& suffix,
                             const std::string& text)
    : m_path(yu::FileSystem::MkTempFile(nullptr, prefix, suffix)) {
    if (m_path.empty()) {
        throw std::runtime_error("cannot make a temporary file");
    }
    // The unnamed stream closes at the end of this statement, so the text is written out before
    // anyone gets the path. Binary mode keeps line ends as given.
    std::ofstream(m_path, std::ios::binary) << text;
}

TemporaryFile::~TemporaryFile() {
    yu::FileSystem::Unlink(m_path, true);
}

}  // namespace support
