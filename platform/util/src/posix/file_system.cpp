#include "yu/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "temp_names.h"
#include "yp/environment.h"

namespace yu {

std::string FileSystem::GetTempDirectory() {
    std::string directory = yp::Environment::Get("TMPDIR");
    struct stat info {};
    if (directory.empty() || directory[0] != '/' || ::stat(directory.c_str(), &info) != 0 ||
        !S_ISDIR(info.st_mode)) {
        directory = "/tmp";
    }
    while (directory.size() > 1 && directory.back() == '/') {
        directory.pop_back();
    }
    return directory;
}

std::string FileSystem::MkTempDir(const std::string& prefix) {
    if (!detail::IsSafeNamePart(prefix)) {
        return std::string();
    }
    const std::string base = GetTempDirectory() + "/" + prefix;
    for (int attempt = 0; attempt < detail::kTempNameAttempts; ++attempt) {
        const std::string path = base + detail::RandomNamePart();
        if (::mkdir(path.c_str(), 0700) == 0) {
            ::chmod(path.c_str(), 0700);
            return path;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return std::string();
}

std::string FileSystem::MkTempFile(const char* directory, const std::string& prefix,
                                   const std::string& suffix) {
    if (!detail::IsSafeNamePart(prefix) || !detail::IsSafeNamePart(suffix)) {
        return std::string();
    }
    std::string folder = directory && *directory ? std::string(directory) : GetTempDirectory();
    if (folder.back() != '/') {
        folder += '/';
    }
    for (int attempt = 0; attempt < detail::kTempNameAttempts; ++attempt) {
        const std::string path = folder + detail::TempFileName(prefix, suffix);
        const int descriptor =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor >= 0) {
            ::close(descriptor);
            return path;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return std::string();
}

bool FileSystem::Unlink(const std::string& path, bool missingIsSuccess) {
    if (::unlink(path.c_str()) == 0) {
        return true;
    }
    return missingIsSuccess && errno == ENOENT;
}

}  // namespace yu
