/*
 * Holds the Windows path rules: both slashes separate, and an absolute path starts with a drive
 * and separator or with two separators.
 */
#include "path_rules.h"

namespace yu::detail {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

char NativeSeparator() {
    return '\\';
}

bool StartsWithDrive(const std::string& text) {
    const char letter = text.empty() ? '\0' : text[0];
    const bool isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
    return isLetter && text.size() >= 2 && text[1] == ':';
}

bool IsAbsolutePath(const std::string& text) {
    if (StartsWithDrive(text)) {
        // "C:\x" is absolute; "C:x" depends on the drive's current folder.
        return text.size() >= 3 && IsSeparator(text[2]);
    }
    return text.size() >= 2 && IsSeparator(text[0]) && IsSeparator(text[1]);
}

}  // namespace yu::detail
