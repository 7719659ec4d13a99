/*
 * Applies the POSIX path rules: "/" is the one separator, absolute paths start with it, and no
 * text has a drive.
 */
#include "path_rules.h"

namespace yu::detail {

bool IsSeparator(char c) {
    return c == '/';
}

char NativeSeparator() {
    return '/';
}

bool StartsWithDrive(const std::string&) {
    return false;
}

bool IsAbsolutePath(const std::string& text) {
    return !text.empty() && text[0] == '/';
}

}  // namespace yu::detail
