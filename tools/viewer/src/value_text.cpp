/*
 * Writes values as text for the call log, in a notation close to that of scenario literals.
 * FormatValue picks the form by sequence flag and kind, and goes through Items and back to itself
 * for nested values. Reals are tried at growing precision until the text reads back the same, and
 * quoted texts and characters share one escaper.
 */
#include "value_text.h"

#include <cstdio>
#include <cstdlib>

#include "stand_in_object.h"

namespace viewer {

using remoting::ValueKind;

namespace {

std::string ShortestReal(double real, bool single) {
    char text[40];
    if (real == static_cast<double>(static_cast<long long>(real)) && real > -1e15 && real < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", real);
        return text;
    }
    // Seventeen significant digits are enough for any finite double, so the last round needs no
    // further fallback. A Float is compared after narrowing: 0.1f held as a double is
    // 0.10000000149011612, yet "0.1" already gives the same float and ends the loop at precision
    // 1.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(text, sizeof text, "%.*g", precision, real);
        const double back = std::strtod(text, nullptr);
        if (single ? static_cast<float>(back) == static_cast<float>(real) : back == real) {
            break;
        }
    }
    return text;
}

std::string HandleText(const Value& value) {
    if (!value.handle) {
        return "null";
    }
    if (const auto* own = dynamic_cast<const StandInObject*>(value.handle.get())) {
        return "@" + own->Name();
    }
    return "<" + value.handle->GetBaseClass(0).str() + ">";
}

std::string Items(const std::vector<Value>& items, char open, char close) {
    std::string text(1, open);
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Blanks go only between items, giving "[1 2]" for two and "[]" for none.
        if (i > 0) {
            text += ' ';
        }
        text += FormatValue(items[i]);
    }
    return text + close;
}

}  // namespace

std::string FormatValue(const Value& value) {
    // Has to precede the switch, since a sequence carries the kind of its elements: a sequence of
    // Int32 would otherwise print its unused integer member.
    if (value.type.sequence) {
        return Items(value.items, '[', ']');
    }
    switch (value.type.kind) {
        case ValueKind::String:
            return QuoteText(value.text);
        case ValueKind::Int32:
        case ValueKind::Int16:
        case ValueKind::Int64:
            return std::to_string(value.integer);
        case ValueKind::Char:
            return QuoteChar(static_cast<char>(value.integer));
        case ValueKind::Boolean:
            return value.flag ? "true" : "false";
        case ValueKind::UInt32:
        case ValueKind::UInt64:
        case ValueKind::Enum:
            return std::to_string(value.unsignedInteger);
        case ValueKind::Double:
            return ShortestReal(value.real, false);
        case ValueKind::Float:
            return ShortestReal(value.real, true);
        case ValueKind::Handle:
            return HandleText(value);
        case ValueKind::None:
            return "";
        default:
            // Geometry values and records arrive here, both with their fields in items; the
            // default colour prints as (0 0 0 1).
            return Items(value.items, '(', ')');
    }
}

std::string FormatValues(const std::vector<Value>& values) {
    std::string text;
    for (const Value& value : values) {
        text += ' ';
        text += FormatValue(value);
    }
    return text;
}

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
    const auto byte = static_cast<unsigned char>(character);
    // Covers the control bytes without a short form above, so a zero byte becomes \x00 and 0x7F
    // becomes \x7F.
    if (byte < 0x20 || byte == 0x7F) {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", byte);
        out += hex;
        return;
    }
    out += character;
}

}  // namespace

// Going by the string's length rather than a terminator keeps zero bytes inside the text; they
// come out escaped.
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
