/*
 * Creates, finds and removes files and folders with POSIX calls. Tree removal opens the top
 * folder, then EmptyFolder and RemoveEntry call each other down the tree, and each folder is
 * removed once it has been emptied. The creation calls report a taken name apart from other
 * failures, so that a caller can try another name. Failures are told apart by errno, which has to
 * be read before another call can change it.
 */
#include "yu/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "file_system_calls.h"
#include "yp/environment.h"

namespace yu {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The names in an open folder, "." and ".." left out.
bool ListFolder(int folder, std::vector<std::string>& names) {
    // closedir also closes the descriptor given to fdopendir, so the listing works on a duplicate
    // and the caller's folder stays open for the removals.
    const int listed = ::dup(folder);
    DIR* listing = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (listing == nullptr) {
        if (listed >= 0) {
            ::close(listed);
        }
        return false;
    }
    while (const dirent* entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(listing);
    return true;
}

bool RemoveEntry(int parent, const std::string& name);

// Removes everything in an open folder. Each entry is reached through the descriptor of its
// folder, so a folder swapped for a link meanwhile cannot lead the removal elsewhere.
bool EmptyFolder(int folder) {
    std::vector<std::string> names;
    bool emptied = ListFolder(folder, names);
    for (const std::string& name : names) {
        // RemoveEntry stands first so that it runs even after an earlier failure: one stubborn
        // entry makes the result false but does not stop the rest from being removed.
        emptied = RemoveEntry(folder, name) && emptied;
    }
    return emptied;
}

bool RemoveEntry(int parent, const std::string& name) {
    // Unlinking first handles files and links without asking for their type; a link is removed,
    // not its target. An entry that is already gone counts as removed.
    if (::unlinkat(parent, name.c_str(), 0) == 0 || errno == ENOENT) {
        return true;
    }
    // Linux answers EISDIR for a folder and POSIX names EPERM, so these two lead on to the folder
    // removal; other errors are final.
    if (errno != EISDIR && errno != EPERM) {
        return false;
    }
    const int folder = ::openat(parent, name.c_str(), kFolderFlags);
    if (folder < 0) {
        return false;
    }
    const bool emptied = EmptyFolder(folder);
    ::close(folder);
    return emptied && ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0;
}

}  // namespace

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
    // O_EXCL makes the check and the creation one step: of two callers trying the same name, one
    // gets the file and the other NameTaken.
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
    // TMPDIR counts only if it is an absolute path to an existing folder; stat follows links, so a
    // link to a folder will do.
    if (directory.empty() || directory[0] != '/' || ::stat(directory.c_str(), &info) != 0 ||
        !S_ISDIR(info.st_mode)) {
        directory = "/tmp";
    }
    // Callers get no trailing slash to double when they append a name: "/var/tmp//" becomes
    // "/var/tmp", while the root "/" stays as it is.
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

bool FileSystem::RemoveTree(const std::string& folder) {
    if (folder.empty()) {
        return false;
    }
    // O_NOFOLLOW makes a link given as the folder fail here, so the tree behind it is left alone.
    // A folder that does not exist counts as removed.
    const int opened = ::open(folder.c_str(), kFolderFlags);
    if (opened < 0) {
        return errno == ENOENT;
    }
    const bool emptied = EmptyFolder(opened);
    ::close(opened);
    return emptied && ::rmdir(folder.c_str()) == 0;
}

}  // namespace yu

namespace yp::detail {

std::FILE* OpenTraceFile(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return nullptr;
    }
    // On success the stream takes over the descriptor, and fclose closes both; on failure it still
    // has to be closed here.
    std::FILE* file = ::fdopen(descriptor, "a");
    if (file == nullptr) {
        ::close(descriptor);
    }
    return file;
}

}  // namespace yp::detail
