#pragma once

// One report as a test reads it: its name, then each value written as the stand-in viewer's log
// writes values: texts in double quotes (with \" \\ and \xHH escapes), true/false, numbers, and
// lists as [a b].

#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

#include "yu/symbol.h"

namespace support {

inline std::string ReportValue(const yu::Symbol& text) {
    std::string out = "\"";
    for (const char c : std::string(text.safe_c_str(), text.length())) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

inline std::string ReportValue(bool flag) {
    return flag ? "true" : "false";
}

inline std::string ReportValue(double number) {
    char text[32];
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, number);
        if (std::strtod(text, nullptr) == number) {
            break;
        }
    }
    return text;
}

template <class Number, class = std::enable_if_t<std::is_integral_v<Number>>>
std::string ReportValue(Number number) {
    return std::to_string(number);
}

template <class Element>
std::string ReportValue(const std::vector<Element>& list) {
    std::string out = "[";
    for (const auto& element : list) {
        out += (out.size() > 1 ? " " : "") + ReportValue(element);
    }
    return out + "]";
}

template <class... Values>
std::string ReportLine(const char* name, const Values&... values) {
    std::string line = name;
    ((line += " " + ReportValue(values)), ...);
    return line;
}

}  // namespace support
