#include "yu/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "file_system_calls.h"
#include "yp/environment.h"

namespace yu {

namespace detail {
namespace {

Creation AfterFailure() {
    return errno == EEXIST ? Creation::NameTaken : Creation::Failed;
}

}  // namespace

Creation CreatePrivateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0) {
        return AfterFailure();
    }
    ::chmod(path.c_str(), 0700);  // whatever the umask
    return Creation::Created;
}

Creation CreateNewFile(const std::string& path) {
    const int descriptor =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return AfterFailure();
    }
    ::close(descriptor);
    return Creation::Created;
}

}  // namespace detail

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

bool FileSystem::Unlink(const std::string& path, bool missingIsSuccess) {
    if (::unlink(path.c_str()) == 0) {
        return true;
    }
    return missingIsSuccess && errno == ENOENT;
}

}  // namespace yu

namespace yp::detail {

std::FILE* OpenTraceFile(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return nullptr;
    }
    std::FILE* file = ::fdopen(descriptor, "a");
    if (file == nullptr) {
        ::close(descriptor);
    }
    return file;
}

}  // namespace yp::detail
