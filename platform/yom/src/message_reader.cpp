/*
 * Reads typed values one after another from a message, with all getters advancing one shared
 * position through the codec. Each getter names the wire type and width it expects, so values have
 * to be read in the order and with the types of their writing. Without a message, or when the
 * codec refuses, a getter returns false and leaves the caller's value as it was. Scalars come back
 * as raw bits and are then turned into the wanted type.
 */
#include "yom/message_reader.h"

#include "value_codec.h"
#include "wire.h"

namespace yom {

using detail::wire::BitCast;

namespace {

// T is an unsigned type as wide as the value on the wire; the callers convert from it to signed,
// boolean or floating types. The cast from 64 bits keeps the low ones.
template <class T>
bool ReadScalar(const MessagePtr& message, std::size_t& position, std::uint8_t type, int width,
                T& value) {
    std::uint64_t bits;
    if (!message ||
        !detail::codec::GetScalar(message->Data(), message->Size(), position, type, width, bits)) {
        return false;
    }
    value = static_cast<T>(bits);
    return true;
}

}  // namespace

MessageReader::MessageReader(const MessagePtr& message) noexcept
    : m_message(message), m_position(0) {}

MessageReader::~MessageReader() = default;

bool MessageReader::GetStringValue(yu::Symbol& value) {
    const char* text;
    std::size_t length;
    if (!m_message ||
        !detail::codec::GetString(m_message->Data(), m_message->Size(), m_position, text, length)) {
        return false;
    }
    // The length is passed on, so the text need not end in a null; for an empty string the pointer
    // is not used at all.
    value = length == 0 ? yu::Symbol() : yu::Symbol(text, length);
    return true;
}

bool MessageReader::GetInt32Value(std::int32_t& value) {
    std::uint32_t bits;
    if (!ReadScalar(m_message, m_position, detail::wire::kInt32, 4, bits)) {
        return false;
    }
    value = static_cast<std::int32_t>(bits);
    return true;
}

bool MessageReader::GetUInt32Value(std::uint32_t& value) {
    return ReadScalar(m_message, m_position, detail::wire::kUInt32, 4, value);
}

bool MessageReader::GetInt16Value(std::int16_t& value) {
    std::uint16_t bits;
    if (!ReadScalar(m_message, m_position, detail::wire::kInt16, 2, bits)) {
        return false;
    }
    // For example, -2 arrives as the bits 0xFFFE and becomes -2 again here.
    value = static_cast<std::int16_t>(bits);
    return true;
}

bool MessageReader::GetCharValue(char& value) {
    unsigned char bits;
    if (!ReadScalar(m_message, m_position, detail::wire::kChar, 1, bits)) {
        return false;
    }
    value = static_cast<char>(bits);
    return true;
}

bool MessageReader::GetBooleanValue(bool& value) {
    std::uint8_t bits;
    if (!ReadScalar(m_message, m_position, detail::wire::kBoolean, 1, bits)) {
        return false;
    }
    value = bits != 0;
    return true;
}

bool MessageReader::GetDoubleValue(double& value) {
    std::uint64_t bits;
    if (!ReadScalar(m_message, m_position, detail::wire::kDouble, 8, bits)) {
        return false;
    }
    // Reinterprets the bit pattern. A numeric cast would turn 1.0, stored as 0x3FF0000000000000,
    // into about 4.6e18.
    value = BitCast<double>(bits);
    return true;
}

bool MessageReader::GetFloatValue(float& value) {
    std::uint32_t bits;
    if (!ReadScalar(m_message, m_position, detail::wire::kFloat, 4, bits)) {
        return false;
    }
    value = BitCast<float>(bits);
    return true;
}

bool MessageReader::GetInt64Value(std::int64_t& value) {
    std::uint64_t bits;
    if (!ReadScalar(m_message, m_position, detail::wire::kInt64, 8, bits)) {
        return false;
    }
    value = static_cast<std::int64_t>(bits);
    return true;
}

bool MessageReader::GetUInt64Value(std::uint64_t& value) {
    return ReadScalar(m_message, m_position, detail::wire::kUInt64, 8, value);
}

bool MessageReader::AtEnd() const noexcept {
    // A missing message counts as read to its end. A failed getter need not lead here, so a loop
    // over values must also check the getters' results.
    return !m_message || m_position >= m_message->Size();
}

}  // namespace yom
