#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace yom::detail::wire {

// Type byte in front of every value of a message.
enum ValueType : std::uint8_t {
    kString = 'S',
    kInt32 = 'l',
    kUInt32 = 'u',
    kInt16 = 's',
    kChar = 'c',
    kBoolean = 'b',
    kDouble = 'd',
    kFloat = 'f',
    kInt64 = 'm',
    kUInt64 = 'M',
    kHandle = 'H'
};

// Little-endian stores and loads.
inline void Put16(std::uint8_t* out, std::uint16_t value) noexcept {
    out[0] = static_cast<std::uint8_t>(value);
    out[1] = static_cast<std::uint8_t>(value >> 8);
}
inline void Put32(std::uint8_t* out, std::uint32_t value) noexcept {
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}
inline void Put64(std::uint8_t* out, std::uint64_t value) noexcept {
    for (int i = 0; i < 8; ++i) {
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}
inline std::uint16_t Get16(const std::uint8_t* in) noexcept {
    return static_cast<std::uint16_t>(in[0] | (in[1] << 8));
}
inline std::uint32_t Get32(const std::uint8_t* in) noexcept {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | in[i];
    }
    return value;
}
inline std::uint64_t Get64(const std::uint8_t* in) noexcept {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | in[i];
    }
    return value;
}
// Lower-case hexadecimal text of bytes (secrets, tokens, names).
// The value of a lower-case hex digit, -1 for any other character.
inline int HexDigit(char c) noexcept {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}
// Compares in a time that does not depend on where the bytes differ (secrets, tokens).
inline bool SameBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t size) noexcept {
    std::uint8_t difference = 0;
    for (std::size_t i = 0; i < size; ++i) {
        difference |= static_cast<std::uint8_t>(a[i] ^ b[i]);
    }
    return difference == 0;
}
inline std::string HexText(const std::uint8_t* bytes, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 15]);
    }
    return text;
}
template <class To, class From>
To BitCast(From from) noexcept {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof(to));
    return to;
}

}  // namespace yom::detail::wire
