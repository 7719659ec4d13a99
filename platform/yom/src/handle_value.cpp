/*
 * Writes, reads and skips tagged values in a message's bytes. A handle is a type byte, exchange,
 * object, offset, name length and name, and all three functions depend on that same layout, so a
 * change to one must be made in the others. The two readers check each length against the bytes
 * left and move the position only on success.
 */
#include "handle_value.h"

#include "message_access.h"
#include "value_codec.h"
#include "wire.h"

namespace yom::detail {

void WriteHandle(Message& message, const HandleValue& handle) {
    std::size_t nameLength = handle.interfaceName.length();
    // The fixed part takes 15 bytes, so a three-letter interface name makes a value of 18.
    std::uint8_t* out = MessageAccess::Grow(message, 1 + 4 + 4 + 2 + 4 + nameLength);
    out[0] = wire::kHandle;
    wire::Put32(out + 1, handle.exchange);
    wire::Put32(out + 5, handle.object);
    // The signed offset travels as its 16-bit pattern: -8 goes out as 0xFFF8 and ReadHandle casts
    // it back to -8.
    wire::Put16(out + 9, static_cast<std::uint16_t>(handle.offset));
    wire::Put32(out + 11, static_cast<std::uint32_t>(nameLength));
    if (nameLength != 0) {
        std::memcpy(out + 15, handle.interfaceName.safe_c_str(), nameLength);
    }
    MessageAccess::NoteHandle(message);
}

bool ReadHandle(const std::uint8_t* data, std::size_t size, std::size_t& position,
                HandleValue& handle) {
    // The position is tested first, so that neither the byte access nor the subtraction runs past
    // the end.
    if (position >= size || data[position] != wire::kHandle || size - position < 15) {
        return false;
    }
    const std::uint8_t* in = data + position;
    std::uint32_t nameLength = wire::Get32(in + 11);
    // Compares with what is left rather than adding to the position, since a huge length could
    // overflow a sum.
    if (nameLength > size - position - 15) {
        return false;
    }
    handle.exchange = wire::Get32(in + 1);
    handle.object = wire::Get32(in + 5);
    handle.offset = static_cast<std::int16_t>(wire::Get16(in + 9));
    handle.interfaceName = nameLength == 0
                               ? yu::Symbol()
                               : yu::Symbol(reinterpret_cast<const char*>(in + 15), nameLength);
    position += 15 + nameLength;
    return true;
}

bool SkipValue(const std::uint8_t* data, std::size_t size, std::size_t& position,
               std::uint8_t& type) {
    if (position >= size) {
        return false;
    }
    type = data[position];
    // Bytes after the type byte; width below counts the same way.
    std::size_t rest = size - position - 1;
    std::size_t width;
    switch (type) {
        case wire::kBoolean:
        case wire::kChar:
            width = 1;
            break;
        case wire::kInt16:
            width = 2;
            break;
        case wire::kInt32:
        case wire::kUInt32:
        case wire::kFloat:
            width = 4;
            break;
        case wire::kInt64:
        case wire::kUInt64:
        case wire::kDouble:
            width = 8;
            break;
        case wire::kString:
            if (rest < 4) {
                return false;
            }
            width = 4 + static_cast<std::size_t>(wire::Get32(data + position + 1));
            break;
        case wire::kHandle:
            if (rest < 14) {
                return false;
            }
            // The 14 fixed bytes after the type, plus the name: a three-letter name gives 17, and
            // the position moves by 18.
            width = 14 + static_cast<std::size_t>(wire::Get32(data + position + 11));
            break;
        default:
            return false;
    }
    if (width > rest) {
        return false;
    }
    position += 1 + width;
    return true;
}

}  // namespace yom::detail
