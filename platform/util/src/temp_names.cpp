/*
 * Builds names for temporary files and checks the parts a caller supplies. The check admits ASCII
 * letters, digits, ".", "_" and "-", so no separator gets in; TempFileName does not repeat it, so
 * callers have to check first.
 */
#include "temp_names.h"

#include <random>

namespace yu::detail {
namespace {

constexpr std::size_t kMaxNamePart = 64;
constexpr std::size_t kRandomLength = 12;

bool IsNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

}  // namespace

bool IsSafeNamePart(const std::string& part) {
    // The limit applies to each part by itself; an empty part passes.
    if (part.size() > kMaxNamePart) {
        return false;
    }
    for (char c : part) {
        if (!IsNameCharacter(c)) {
            return false;
        }
    }
    return true;
}

std::string RandomNamePart() {
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device source;
    // The bounds are inclusive and sizeof counts the terminating zero: 36 characters give a size
    // of 37, so the last index is 35.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
    std::string part;
    for (std::size_t i = 0; i < kRandomLength; ++i) {
        part += alphabet[pick(source)];
    }
    return part;
}

std::string TempFileName(const std::string& prefix, const std::string& suffix) {
    std::string name = prefix + RandomNamePart();
    // The dot is added only if the suffix lacks one, so "txt" and ".txt" both end the name in
    // ".txt".
    if (!suffix.empty() && suffix[0] != '.') {
        name += '.';
    }
    return name + suffix;
}

}  // namespace yu::detail
