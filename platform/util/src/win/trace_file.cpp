/*
 * Opens trace files by wide path, appending in binary mode.
 */
#include "trace_file.h"

#include "wide_text.h"

namespace yp::detail {

std::FILE* OpenTraceFile(const std::string& path) {
    return ::_wfopen(ToWide(path).c_str(), L"ab");
}

}  // namespace yp::detail
