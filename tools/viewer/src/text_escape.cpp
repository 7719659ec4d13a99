/*
 * Text and character quoting share one escaper that works byte by byte and does not know which
 * quote surrounds it, so both quote marks are escaped in either form.
 */
#include "text_escape.h"

#include <cstdio>

namespace viewer {
namespace {

void AppendEscaped(std::string& out, char character) {
    switch (character) {
        case '\\':
            out += "\\\\";
            return;
        case '"':
            out += "\\\"";
            return;
        case '\'':
            out += "\\'";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default:
            break;
    }
    // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass the test below
    // 0x20; the unsigned copy keeps it out.
    const auto byte = static_cast<unsigned char>(character);
    if (byte < 0x20 || byte == 0x7F) {
        // Four characters, as in \x1F, plus the terminating null.
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", byte);
        out += hex;
        return;
    }
    out += character;
}

}  // namespace

std::string QuoteText(const std::string& text) {
    std::string out = "\"";
    for (char character : text) {
        AppendEscaped(out, character);
    }
    out += '"';
    return out;
}

std::string QuoteChar(char character) {
    std::string out = "'";
    AppendEscaped(out, character);
    out += '\'';
    return out;
}

}  // namespace viewer
