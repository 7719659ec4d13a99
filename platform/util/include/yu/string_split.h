#pragma once

#include <string>
#include <vector>

#include "yu/api.h"

namespace yu {

// Replaces pieces with the parts of text between the characters of separators, in order,
// empty parts included: "a,,b" gives "a", "", "b"; "" gives one empty piece; "a," gives "a", "".
YUTIL_API void StringSplit(const std::string& text, std::vector<std::string>& pieces,
                           const std::string& separators);

}  // namespace yu
