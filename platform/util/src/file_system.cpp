#include "yu/file_system.h"

#include <random>

#include "file_system_calls.h"
#include "path_rules.h"

namespace yu {
namespace {

constexpr int kTempNameAttempts = 100;
constexpr std::size_t kMaxNamePart = 64;
constexpr std::size_t kRandomLength = 12;

bool IsNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

// A prefix or suffix that can only name a file inside its folder.
bool IsSafeNamePart(const std::string& part) {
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

// Random letters and digits for the unique part of a new name.
std::string RandomNamePart() {
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device source;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
    std::string part;
    for (std::size_t i = 0; i < kRandomLength; ++i) {
        part += alphabet[pick(source)];
    }
    return part;
}

std::string WithSeparator(const std::string& folder) {
    return !folder.empty() && detail::IsSeparator(folder.back())
               ? folder
               : folder + detail::NativeSeparator();
}

// Creates folder, prefix, random part and ending under new names until one is created; its
// path, or "" when a creation fails for another reason than a taken name, or every name tried
// is taken.
std::string CreateUnique(const std::string& folder, const std::string& prefix,
                         const std::string& ending,
                         detail::Creation (*create)(const std::string& path)) {
    const std::string base = WithSeparator(folder) + prefix;
    for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
        const std::string path = base + RandomNamePart() + ending;
        const detail::Creation result = create(path);
        if (result == detail::Creation::Created) {
            return path;
        }
        if (result == detail::Creation::Failed) {
            break;
        }
    }
    return std::string();
}

}  // namespace

std::string FileSystem::MkTempDir(const std::string& prefix) {
    const std::string folder = GetTempDirectory();
    if (!IsSafeNamePart(prefix) || folder.empty()) {
        return std::string();
    }
    return CreateUnique(folder, prefix, "", &detail::CreatePrivateFolder);
}

std::string FileSystem::MkTempFile(const char* directory, const std::string& prefix,
                                   const std::string& suffix) {
    if (!IsSafeNamePart(prefix) || !IsSafeNamePart(suffix)) {
        return std::string();
    }
    const std::string folder =
        directory && *directory ? std::string(directory) : GetTempDirectory();
    if (folder.empty()) {
        return std::string();
    }
    const std::string extension = suffix.empty() || suffix[0] == '.' ? suffix : "." + suffix;
    return CreateUnique(folder, prefix, extension, &detail::CreateNewFile);
}

}  // namespace yu
