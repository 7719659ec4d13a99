#pragma once

#include <string>

namespace yp::detail {

// The bin folder that the product's installation record names, or empty.
std::string ReadInstallationRecord(const std::string& productName);
bool IsDirectory(const std::string& path);
const char* ExeExtension();

}  // namespace yp::detail
