#pragma once

// A value of the library's C functions as a test reads it, written as the stand-in viewer's log
// writes values: flags as true or false, numbers, texts in double quotes and a null text as null.
// For tests that link the library.

#include <string>
#include <type_traits>

#include "quarnif.h"
#include "support/report_line.h"

namespace support {

inline std::string CValue(ctrlBool flag) {
    return flag != 0 ? "true" : "false";
}

inline std::string CValue(double number) {
    return ReportValue(number);
}

inline std::string CValue(const char* text) {
    return text != nullptr ? ReportValue(yu::Symbol(text)) : "null";
}

template <class Number,
          class = std::enable_if_t<std::is_integral_v<Number> && !std::is_same_v<Number, ctrlBool>>>
std::string CValue(Number number) {
    return std::to_string(number);
}

// A text result: the host's copy, released as a host releases it.
inline std::string HostCopy(char* text) {
    const std::string shown = CValue(static_cast<const char*>(text));
    ctrlFreeString(text);
    return shown;
}

}  // namespace support
