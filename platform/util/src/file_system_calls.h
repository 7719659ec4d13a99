#pragma once

// What each platform's file_system.cpp gives the rest of the library: the calls that create
// files and folders.

#include <cstdio>
#include <string>

namespace yu::detail {

enum class Creation {
    Created,
    NameTaken,  // something of that name exists: try another
    Failed,
};

// A new folder that only its owner may enter (Linux: mode 0700; Windows: the rights of the
// folder it is made in).
Creation CreatePrivateFolder(const std::string& path);
// A new empty file, never an existing one and never through a link (Linux: mode 0600).
Creation CreateNewFile(const std::string& path);

}  // namespace yu::detail

namespace yp::detail {

// Opens a trace file for appending, creating it readable by its owner only; null on failure.
std::FILE* OpenTraceFile(const std::string& path);

}  // namespace yp::detail
