// File URLs and the local paths PathCreateFromUrlA makes of them on the target's file system.
#pragma once

#include <string>
#include <vector>

namespace ywin32_test {

struct FileUrlCase {
    std::string url;
    std::string path;  // empty: the conversion fails with E_INVALIDARG
};

std::vector<FileUrlCase> FileUrlCases();

}  // namespace ywin32_test
