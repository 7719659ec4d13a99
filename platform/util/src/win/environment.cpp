/*
 * Reads and changes this process's environment variables, converting between UTF-8 and the wide
 * texts of Windows.
 */
#include "yp/environment.h"

#include <windows.h>

#include <vector>

#include "wide_text.h"

namespace yp {

std::string Environment::Get(const std::string& name) {
    const std::wstring wideName = detail::ToWide(name);
    std::vector<wchar_t> value(256);
    for (;;) {
        const DWORD length = ::GetEnvironmentVariableW(wideName.c_str(), value.data(),
                                                       static_cast<DWORD>(value.size()));
        // An unset variable and an empty value both give an empty string.
        if (length == 0) {
            return std::string();
        }
        if (length < value.size()) {
            return detail::ToUtf8(std::wstring(value.data(), length));
        }
        // Here length counts the closing zero too; the loop asks again because the value may have
        // grown since.
        value.resize(length);
    }
}

bool Environment::Set(const std::string& name, const std::string& value) {
    return ::SetEnvironmentVariableW(detail::ToWide(name).c_str(), detail::ToWide(value).c_str()) !=
           0;
}

bool Environment::Unset(const std::string& name) {
    return ::SetEnvironmentVariableW(detail::ToWide(name).c_str(), nullptr) != 0;
}

}  // namespace yp
