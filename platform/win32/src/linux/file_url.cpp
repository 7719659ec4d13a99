// PathCreateFromUrlA: local file URLs to Linux paths.
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "win32/windows_api.h"

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != prefix[i]) {
            return false;
        }
    }
    return true;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The path part of a local file URL, from its leading slash on: "file:///p" and
// "file://localhost/p" are local; any other host is not.
std::optional<std::string_view> LocalPathPart(std::string_view url) {
    constexpr std::string_view kScheme = "file://";
    constexpr std::string_view kLocalhost = "localhost/";
    if (!StartsWithNoCase(url, kScheme)) {
        return std::nullopt;
    }
    std::string_view rest = url.substr(kScheme.size());
    if (StartsWithNoCase(rest, kLocalhost)) {
        rest.remove_prefix(kLocalhost.size() - 1);
    }
    if (rest.empty() || rest.front() != '/') {
        return std::nullopt;
    }
    return rest;
}

// Decodes %XX escapes; an escape that is not two hexadecimal digits stays as it is. An escaped
// NUL would cut the path short, so it makes the URL unusable.
std::optional<std::string> PercentDecode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                const char byte = static_cast<char>(high * 16 + low);
                if (byte == '\0') {
                    return std::nullopt;
                }
                decoded += byte;
                i += 2;
                continue;
            }
        }
        decoded += text[i];
    }
    return decoded;
}

}  // namespace

extern "C" {

HRESULT WINAPI PathCreateFromUrlA(LPCSTR url, LPSTR path, DWORD* pathLength, DWORD /*flags*/) {
    if (url == nullptr || path == nullptr || pathLength == nullptr) {
        return E_INVALIDARG;
    }
    const std::optional<std::string_view> part = LocalPathPart(url);
    if (!part) {
        return E_INVALIDARG;
    }
    const std::optional<std::string> local = PercentDecode(*part);
    if (!local) {
        return E_INVALIDARG;
    }
    const DWORD needed = static_cast<DWORD>(local->size() + 1);
    if (*pathLength < needed) {
        *pathLength = needed;
        return E_POINTER;
    }
    std::memcpy(path, local->c_str(), needed);
    *pathLength = needed - 1;
    return S_OK;
}
}
