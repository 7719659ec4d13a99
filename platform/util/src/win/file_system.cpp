/*
 * Creates files and folders under unused names, deletes files and whole trees, finds the temporary
 * folder and opens trace files on Windows. RemoveTree holds the top folder open while EmptyFolder
 * passes its entries to RemoveEntry, which holds and empties subfolders the same way. An entry
 * that can't be removed does not stop the walk but makes the result false. Links and junctions met
 * inside are removed, not entered.
 */
#include "yu/file_system.h"

#include <windows.h>

#include <vector>

#include "file_system_calls.h"
#include "path_rules.h"
#include "wide_text.h"

namespace yu {

namespace detail {

// The creating call itself reports a taken name, so nothing can slip in between a check and the
// creation.
Creation CreatePrivateFolder(const std::string& path) {
    if (::CreateDirectoryW(yp::detail::ToWide(path).c_str(), nullptr)) {
        return Creation::Created;
    }
    return ::GetLastError() == ERROR_ALREADY_EXISTS ? Creation::NameTaken : Creation::Failed;
}

// CREATE_NEW refuses an existing file, so one that is already there is never opened or cut short.
Creation CreateNewFile(const std::string& path) {
    const HANDLE file = ::CreateFileW(yp::detail::ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return ::GetLastError() == ERROR_FILE_EXISTS ? Creation::NameTaken : Creation::Failed;
    }
    ::CloseHandle(file);
    return Creation::Created;
}

}  // namespace detail

namespace {

bool IsMissing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Opens a folder itself (not what a link or junction leads to) so that, while the handle is
// held, it can be neither renamed nor removed and its path keeps naming it. Null when path
// names no folder or a reparse point.
HANDLE HoldFolder(const std::wstring& path) {
    // Leaving out FILE_SHARE_DELETE is what blocks renaming and removal.
    // FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder at all.
    const HANDLE folder = ::CreateFileW(
        path.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(folder, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        ::CloseHandle(folder);
        return nullptr;
    }
    return folder;
}

bool EmptyFolder(const std::wstring& path);

// Removes one entry of a folder: a read-only one too; a link or junction itself.
bool RemoveEntry(const std::wstring& path, DWORD attributes) {
    // Windows refuses to delete an entry while it is marked read-only.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        ::SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        // A file that has vanished in the meantime counts as removed.
        return ::DeleteFileW(path.c_str()) || IsMissing(::GetLastError());
    }
    bool emptied = true;
    const HANDLE held =
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 ? HoldFolder(path) : nullptr;
    if (held != nullptr) {
        emptied = EmptyFolder(path);
        ::CloseHandle(held);
    }
    // Must follow CloseHandle, as the hold would block this removal too. A folder that could not
    // be held is not emptied, so it goes only if it has no entries.
    return ::RemoveDirectoryW(path.c_str()) && emptied;
}

// Removes everything in a folder that the caller holds.
bool EmptyFolder(const std::wstring& path) {
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    bool emptied = true;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") {
            // RemoveEntry stands left of && so that it still runs after an earlier entry has
            // failed.
            emptied = RemoveEntry(path + L"\\" + name, found.dwFileAttributes) && emptied;
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return emptied;
}

}  // namespace

std::string FileSystem::GetTempDirectory() {
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    const DWORD length = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    // When the buffer is too small, length is the size needed, so it is not below the buffer's
    // size.
    if (length == 0 || length >= buffer.size()) {
        return std::string();
    }
    std::string directory = yp::detail::ToUtf8(std::wstring(buffer.data(), length));
    // Keeping three characters protects a drive root: "C:\" stays, while "C:\Temp\" becomes
    // "C:\Temp".
    while (directory.size() > 3 && detail::IsSeparator(directory.back())) {
        directory.pop_back();
    }
    return directory;
}

bool FileSystem::Unlink(const std::string& path, bool missingIsSuccess) {
    if (::DeleteFileW(yp::detail::ToWide(path).c_str())) {
        return true;
    }
    return missingIsSuccess && IsMissing(::GetLastError());
}

bool FileSystem::RemoveTree(const std::string& folder) {
    if (folder.empty()) {
        return false;
    }
    std::wstring path = yp::detail::ToWide(folder);
    // The last character stays, so a lone separator does not turn into an empty path.
    while (path.size() > 1 && (path.back() == L'\\' || path.back() == L'/')) {
        path.pop_back();
    }
    const HANDLE held = HoldFolder(path);
    if (held == nullptr) {
        // A folder that does not exist counts as removed; a file or a link under that name gives
        // false.
        return ::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES &&
               IsMissing(::GetLastError());
    }
    const bool emptied = EmptyFolder(path);
    ::CloseHandle(held);
    return ::RemoveDirectoryW(path.c_str()) && emptied;
}

}  // namespace yu

namespace yp::detail {

std::FILE* OpenTraceFile(const std::string& path) {
    return ::_wfopen(ToWide(path).c_str(), L"ab");
}

}  // namespace yp::detail
