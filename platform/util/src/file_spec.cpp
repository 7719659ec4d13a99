/*
 * Splits a path once, when it is built, and puts the three stored parts together again on request.
 * LocationLength finds the cut, SetFile divides the rest into base name and extension, and the
 * getters join the parts without adding separators, so SetLocation must supply the one at the end.
 */
#include "yu/file_spec.h"

#include "path_rules.h"

namespace yu {
namespace {

// Length of the location part of text: up to and including its last separator (or drive).
std::size_t LocationLength(const std::string& text) {
    // i is one past the character looked at: "dir/a.svg" matches at index 3 and gives 4, so the
    // separator stays in the location.
    for (std::size_t i = text.size(); i > 0; --i) {
        if (detail::IsSeparator(text[i - 1])) {
            return i;
        }
    }
    return detail::StartsWithDrive(text) ? 2 : 0;
}

bool IsRoot(const std::string& location) {
    return location.size() == 1 || (location.size() == 3 && detail::StartsWithDrive(location));
}

}  // namespace

FileSpec::FileSpec(const char* text) : FileSpec(std::string(text ? text : "")) {}

FileSpec::FileSpec(const std::string& text) {
    const std::size_t split = LocationLength(text);
    m_location = text.substr(0, split);
    SetFile(text.substr(split));
}

bool FileSpec::IsAbsolute(const std::string& text) {
    return detail::IsAbsolutePath(text);
}

void FileSpec::SetLocation(const std::string& location) {
    m_location = location;
    const bool endsInSeparator = !location.empty() && detail::IsSeparator(location.back());
    const bool isBareDrive = location.size() == 2 && detail::StartsWithDrive(location);
    // A bare drive gets no separator, since "C:" and "C:\" name different folders.
    if (!location.empty() && !endsInSeparator && !isBareDrive) {
        m_location += detail::NativeSeparator();
    }
}

void FileSpec::SetFile(const std::string& file) {
    const std::size_t nameStart = LocationLength(file);
    const std::size_t dot = file.rfind('.');
    // A dot at the start of the name or inside a folder part begins no extension: ".profile" and
    // "dir.d/a" are all base name.
    if (dot == std::string::npos || dot <= nameStart) {
        m_baseName = file;
        m_extension.clear();
    } else {
        m_baseName = file.substr(0, dot);
        m_extension = file.substr(dot);
    }
}

void FileSpec::SetFileBaseName(const std::string& baseName) {
    m_baseName = baseName;
}

void FileSpec::SetFileExtension(const std::string& extension) {
    if (extension.empty() || extension[0] == '.') {
        m_extension = extension;
    } else {
        m_extension = "." + extension;
    }
}

bool FileSpec::GetLocation(std::string& out, bool stripSeparator) const {
    out = m_location;
    // A root such as "/" keeps its separator, or it would become empty.
    if (stripSeparator && !out.empty() && detail::IsSeparator(out.back()) && !IsRoot(out)) {
        out.pop_back();
    }
    return !m_location.empty();
}

bool FileSpec::GetFile(std::string& out) const {
    out = m_baseName + m_extension;
    return !out.empty();
}

bool FileSpec::GetFileSpec(std::string& out) const {
    out = m_location + m_baseName + m_extension;
    return !out.empty();
}

}  // namespace yu
