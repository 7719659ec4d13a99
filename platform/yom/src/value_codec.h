/*
 * Encodes and decodes typed values in a message's bytes: a type byte, then either a little-endian
 * scalar or a 32-bit length with the string's bytes. The writers append through
 * MessageAccess::Grow. The readers work on a plain buffer and move the caller's position only past
 * a value that was read whole, so after a false the same position can be tried as another type.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "message_access.h"
#include "wire.h"
#include "yom/message.h"

namespace yom::detail::codec {

// Writes one typed scalar of width bytes (1, 2, 4 or 8).
inline void PutScalar(Message& message, std::uint8_t type, std::uint64_t bits, int width) {
    std::uint8_t* out = MessageAccess::Grow(message, 1 + static_cast<std::size_t>(width));
    out[0] = type;
    for (int i = 0; i < width; ++i) {
        out[1 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
}

inline void PutString(Message& message, const char* text, std::size_t length) {
    std::uint8_t* out = MessageAccess::Grow(message, 5 + length);
    out[0] = wire::kString;
    wire::Put32(out + 1, static_cast<std::uint32_t>(length));
    if (length != 0) {
        std::memcpy(out + 5, text, length);
    }
}

// Reads one typed scalar of width bytes at position; false, consuming nothing, when the next
// value is missing or of another type.
inline bool GetScalar(const std::uint8_t* data, std::size_t size, std::size_t& position,
                      std::uint8_t type, int width, std::uint64_t& bits) {
    if (position >= size || data[position] != type ||
        size - position < 1 + static_cast<std::size_t>(width)) {
        return false;
    }
    bits = 0;
    for (int i = width - 1; i >= 0; --i) {
        bits = (bits << 8) | data[position + 1 + static_cast<std::size_t>(i)];
    }
    position += 1 + static_cast<std::size_t>(width);
    return true;
}

inline bool GetString(const std::uint8_t* data, std::size_t size, std::size_t& position,
                      const char*& text, std::size_t& length) {
    if (position >= size || data[position] != wire::kString || size - position < 5) {
        return false;
    }
    std::uint32_t declared = wire::Get32(data + position + 1);
    // Compared with what is left, so that a huge declared length cannot wrap a sum: with size 12
    // and position 2, at most 5 bytes may follow the header.
    if (declared > size - position - 5) {
        return false;
    }
    // Points into data without copying: it has no terminating null and lasts only as long as the
    // buffer.
    text = reinterpret_cast<const char*>(data + position + 5);
    length = declared;
    position += 5 + declared;
    return true;
}

}  // namespace yom::detail::codec
