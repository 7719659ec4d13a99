/*
 * Opens a trace file for appending and creates it, readable and writable by its owner alone, if it
 * is missing. The caller closes the stream; null means failure.
 */
#include "trace_file.h"

#include <fcntl.h>
#include <unistd.h>

namespace yp::detail {

std::FILE* OpenTraceFile(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return nullptr;
    }
    std::FILE* file = ::fdopen(descriptor, "a");
    // The stream owns the descriptor only once fdopen has succeeded.
    if (file == nullptr) {
        ::close(descriptor);
    }
    return file;
}

}  // namespace yp::detail
