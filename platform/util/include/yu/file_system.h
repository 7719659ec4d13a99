#pragma once

#include <string>

#include "yu/api.h"

namespace yu {

// Temporary files and folders, and file removal. Paths are UTF-8 texts.
class YUTIL_API FileSystem {
  public:
    // Creates a new folder, readable by its owner only on Linux, in the system's temporary
    // folder, named prefix followed by random characters. Its path, or empty on failure.
    static std::string MkTempDir(const std::string& prefix);
    // Creates a new empty file, never an existing one, in directory (null: the system's
    // temporary folder), named prefix, random characters and the suffix as extension ("bmp" and
    // ".bmp" both end the name in ".bmp"). Its path, or empty on failure. Prefix and suffix may
    // hold only letters, digits, ".", "_" and "-".
    static std::string MkTempFile(const char* directory, const std::string& prefix,
                                  const std::string& suffix);
    // Removes a file. True when it was removed, or, with missingIsSuccess, did not exist.
    static bool Unlink(const std::string& path, bool missingIsSuccess);
    // Removes a folder and everything in it. A link inside it (on Windows also a junction) is
    // removed itself, never followed, so nothing outside the folder is touched. True when the
    // folder is gone, also when it did not exist; false when path names something else (a file,
    // a link) or part of the folder could not be removed.
    static bool RemoveTree(const std::string& folder);
    // The system's temporary folder, without a separator at its end.
    static std::string GetTempDirectory();

    // Has the path (a file, or a folder with everything in it) removed when this library's
    // statics go, at a normal end of the process or when the library is unloaded, unless
    // KeepAtExit forgets it first.
    static void RemoveAtExit(const std::string& path);
    static void KeepAtExit(const std::string& path);
};

}  // namespace yu
