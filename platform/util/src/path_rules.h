#pragma once

#include <string>

namespace yu::detail {

// The target's path separators: "\" and "/" on Windows, "/" elsewhere.
bool IsSeparator(char c);
char NativeSeparator();
// Windows: "X:" at the start of text.
bool StartsWithDrive(const std::string& text);
bool IsAbsolutePath(const std::string& text);

}  // namespace yu::detail
