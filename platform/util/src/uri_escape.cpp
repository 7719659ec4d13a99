/*
 * Appends a range of a text to out, percent-encoding the bytes other than ASCII letters, digits
 * and "-._~".
 */
#include "yu/uri_escape.h"

#include <algorithm>

namespace yu {
namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

// A negative count runs to the end, a larger one is cut there, and a start outside the text
// appends nothing.
std::string& URI_Escape(std::string& out, const std::string& text, int start, int count) {
    if (start < 0 || static_cast<std::size_t>(start) >= text.size()) {
        return out;
    }
    const std::size_t available = text.size() - start;
    const std::size_t end =
        start + (count < 0 ? available : std::min(available, static_cast<std::size_t>(count)));
    const char* digits = "0123456789ABCDEF";
    for (std::size_t i = start; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsUnreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High half first, byte by byte: C3 A9 becomes "%C3%A9".
            out += digits[c >> 4];
            out += digits[c & 0x0F];
        }
    }
    return out;
}

}  // namespace yu
