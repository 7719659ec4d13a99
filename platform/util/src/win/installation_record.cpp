/*
 * Reads a product's BinPath from HKEY_LOCAL_MACHINE\SOFTWARE, giving an empty text on failure, and
 * supplies two small Windows path helpers.
 */
#include "installation_record.h"

#include <windows.h>

#include <vector>

#include "wide_text.h"

namespace yp::detail {

std::string ReadInstallationRecord(const std::string& productName) {
    const std::wstring key = L"SOFTWARE\\" + ToWide(productName);
    DWORD size = 0;
    const DWORD flags = RRF_RT_REG_SZ;  // a REG_EXPAND_SZ value arrives expanded
    // Without a buffer the call only reports the size, in bytes.
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"BinPath", flags, nullptr, nullptr,
                       &size) != ERROR_SUCCESS) {
        return std::string();
    }
    // From bytes to characters, with one to spare: 40 bytes give 40 / 2 + 1 = 21.
    std::vector<wchar_t> value(size / sizeof(wchar_t) + 1);
    size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"BinPath", flags, nullptr, value.data(),
                       &size) != ERROR_SUCCESS) {
        return std::string();
    }
    return ToUtf8(value.data());
}

bool IsDirectory(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(ToWide(path).c_str());
    // INVALID_FILE_ATTRIBUTES has the directory bit set too, so it must be ruled out.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

const char* ExeExtension() {
    return ".exe";
}

}  // namespace yp::detail
