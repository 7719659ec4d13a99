#pragma once

#include <string>

namespace yp::detail {

// Conversions between the library's UTF-8 texts and the UTF-16 texts of the Windows API.
std::wstring ToWide(const std::string& text);
std::string ToUtf8(const std::wstring& text);

}  // namespace yp::detail
