#pragma once

#include <cstdio>
#include <string>

namespace yp::detail {

// Opens a trace file for appending, creating it readable by its owner only; null on failure.
std::FILE* OpenTraceFile(const std::string& path);

}  // namespace yp::detail
