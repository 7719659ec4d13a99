#include "yu/file_system.h"

#include <windows.h>

#include <vector>

#include "file_system_calls.h"
#include "path_rules.h"
#include "wide_text.h"

namespace yu {

namespace detail {

Creation CreatePrivateFolder(const std::string& path) {
    if (::CreateDirectoryW(yp::detail::ToWide(path).c_str(), nullptr)) {
        return Creation::Created;
    }
    return ::GetLastError() == ERROR_ALREADY_EXISTS ? Creation::NameTaken : Creation::Failed;
}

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

std::string FileSystem::GetTempDirectory() {
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    const DWORD length = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0 || length >= buffer.size()) {
        return std::string();
    }
    std::string directory = yp::detail::ToUtf8(std::wstring(buffer.data(), length));
    while (directory.size() > 3 && detail::IsSeparator(directory.back())) {
        directory.pop_back();
    }
    return directory;
}

bool FileSystem::Unlink(const std::string& path, bool missingIsSuccess) {
    if (::DeleteFileW(yp::detail::ToWide(path).c_str())) {
        return true;
    }
    const DWORD error = ::GetLastError();
    return missingIsSuccess && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND);
}

}  // namespace yu

namespace yp::detail {

std::FILE* OpenTraceFile(const std::string& path) {
    return ::_wfopen(ToWide(path).c_str(), L"ab");
}

}  // namespace yp::detail
