#pragma once

#include <string>
#include <vector>

namespace yp::detail {

// A command line that CommandLineToArgvW (and the C runtime) splits back into the program path
// followed by exactly the given arguments.
std::wstring BuildCommandLine(const std::wstring& program,
                              const std::vector<std::wstring>& arguments);

}  // namespace yp::detail
