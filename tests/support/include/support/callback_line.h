#pragma once

// One host callback as a test reads it: the kind, the cookie as a number, then each value
// written as the stand-in viewer's log writes values (texts in double quotes, null for a null
// text pointer, lists as [a b]).

#include <cstdint>
#include <string>

#include "support/report_line.h"

namespace support {

// A text that may be a null pointer.
struct RawText {
    const char* text;
};
// An array of count texts.
struct TextList {
    int count;
    const char** items;
};
// An array of count pointers to numbers.
struct NumberList {
    int count;
    int** items;
};

inline std::string CallbackValue(const char* text) {
    return ReportValue(yu::Symbol(text ? text : ""));
}
inline std::string CallbackValue(RawText raw) {
    return raw.text ? CallbackValue(raw.text) : "null";
}
inline std::string CallbackValue(TextList list) {
    std::string out = "[";
    for (int i = 0; i < list.count; ++i) {
        out += (i ? " " : "") + CallbackValue(list.items[i]);
    }
    return out + "]";
}
inline std::string CallbackValue(NumberList list) {
    std::string out = "[";
    for (int i = 0; i < list.count; ++i) {
        out += (i ? " " : "") + std::to_string(*list.items[i]);
    }
    return out + "]";
}
template <class Value>
std::string CallbackValue(Value value) {
    return ReportValue(value);
}

template <class... Values>
std::string CallbackLine(const char* kind, void* cookie, Values... values) {
    std::string line = kind;
    line += " " + std::to_string(reinterpret_cast<std::uintptr_t>(cookie));
    ((line += " " + CallbackValue(values)), ...);
    return line;
}

}  // namespace support
