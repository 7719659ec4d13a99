#pragma once

#include <string>

#include "yu/api.h"

namespace yu {

// A file path split into its location (the folder part, ending in its separator) and its file
// name (base name and extension, the extension with its dot). "dir/a.svg" has the location
// "dir/" and the file "a.svg"; "b.svg" has no location. On Windows both "\" and "/" separate,
// and a drive such as "C:" alone is a location.
class YUTIL_API FileSpec {
  public:
    FileSpec() = default;
    explicit FileSpec(const char* text);
    explicit FileSpec(const std::string& text);

    // An absolute path: "/..." on Linux; "X:\...", "X:/..." or a "\\server" path on Windows.
    static bool IsAbsolute(const std::string& text);

    // A non-empty location gains a separator at its end when it has none.
    void SetLocation(const std::string& location);
    void SetFile(const std::string& file);
    void SetFileBaseName(const std::string& baseName);
    // With or without its leading dot; empty: no extension.
    void SetFileExtension(const std::string& extension);

    // Each fills out (empty when the part is absent) and says whether the part is present.
    // stripSeparator leaves the location's final separator out (but not a root's).
    bool GetLocation(std::string& out, bool stripSeparator) const;
    bool GetFile(std::string& out) const;
    bool GetFileSpec(std::string& out) const;

  private:
    std::string m_location;
    std::string m_baseName;
    std::string m_extension;
};

}  // namespace yu
