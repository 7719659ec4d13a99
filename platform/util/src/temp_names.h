#pragma once

#include <string>

namespace yu::detail {

// A prefix or suffix that can only name a file inside its folder.
bool IsSafeNamePart(const std::string& part);
// Random letters and digits for the unique part of a new name.
std::string RandomNamePart();
// The file name that MkTempFile tries: prefix, random part, suffix as extension.
std::string TempFileName(const std::string& prefix, const std::string& suffix);

constexpr int kTempNameAttempts = 100;

}  // namespace yu::detail
