#include "yu/file_system.h"

#include <windows.h>

#include <vector>

#include "temp_names.h"
#include "wide_text.h"

namespace yu {
namespace {

bool EndsInSeparator(const std::string& path) {
    return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

}  // namespace

std::string FileSystem::GetTempDirectory() {
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    const DWORD length = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0 || length >= buffer.size()) {
        return std::string();
    }
    std::string directory = yp::detail::ToUtf8(std::wstring(buffer.data(), length));
    while (directory.size() > 3 && EndsInSeparator(directory)) {
        directory.pop_back();
    }
    return directory;
}

std::string FileSystem::MkTempDir(const std::string& prefix) {
    const std::string folder = GetTempDirectory();
    if (!detail::IsSafeNamePart(prefix) || folder.empty()) {
        return std::string();
    }
    const std::string base = folder + (EndsInSeparator(folder) ? "" : "\\") + prefix;
    for (int attempt = 0; attempt < detail::kTempNameAttempts; ++attempt) {
        const std::string path = base + detail::RandomNamePart();
        if (::CreateDirectoryW(yp::detail::ToWide(path).c_str(), nullptr)) {
            return path;
        }
        if (::GetLastError() != ERROR_ALREADY_EXISTS) {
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
    if (folder.empty()) {
        return std::string();
    }
    if (!EndsInSeparator(folder)) {
        folder += '\\';
    }
    for (int attempt = 0; attempt < detail::kTempNameAttempts; ++attempt) {
        const std::string path = folder + detail::TempFileName(prefix, suffix);
        const HANDLE file = ::CreateFileW(yp::detail::ToWide(path).c_str(), GENERIC_WRITE, 0,
                                          nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            ::CloseHandle(file);
            return path;
        }
        if (::GetLastError() != ERROR_FILE_EXISTS) {
            break;
        }
    }
    return std::string();
}

bool FileSystem::Unlink(const std::string& path, bool missingIsSuccess) {
    if (::DeleteFileW(yp::detail::ToWide(path).c_str())) {
        return true;
    }
    const DWORD error = ::GetLastError();
    return missingIsSuccess && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND);
}

}  // namespace yu
