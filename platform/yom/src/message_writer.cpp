/*
 * Appends typed values to a message in the order of the calls, handing each to the codec with its
 * wire type and width. Every Push method reaches the message through Target, which throws a Misuse
 * error when the writer has none. Signed and floating values first become unsigned bits of their
 * own width. StartMessageReply switches the writer to another message and empties it for the
 * answer.
 */
#include "yom/message_writer.h"

#include <utility>

#include "message_access.h"
#include "value_codec.h"
#include "wire.h"
#include "yom/error.h"

namespace yom {

using detail::MessageAccess;
using detail::wire::BitCast;

MessageWriter::MessageWriter() noexcept = default;

MessageWriter::MessageWriter(const MessagePtr& message) noexcept : m_message(message) {}

MessageWriter::MessageWriter(MessageWriter&& other) noexcept
    : m_message(std::move(other.m_message)) {}

MessageWriter& MessageWriter::operator=(MessageWriter&& other) noexcept {
    m_message = std::move(other.m_message);
    return *this;
}

MessageWriter::~MessageWriter() = default;

Message& MessageWriter::Target() {
    if (!m_message) {
        throw Error(ErrorKind::Misuse, "message writer without a message");
    }
    return *m_message;
}

void MessageWriter::StartMessageReply(const MessagePtr& message) {
    m_message = message;
    // Target checks the message just assigned, so a null one throws here. The reply reuses the
    // request's storage and sets its size to 0, so the arguments must be read before this call.
    MessageAccess::StartReply(Target());
}

void MessageWriter::PushStringValue(const yu::Symbol& value) {
    detail::codec::PutString(Target(), value.safe_c_str(), value.length());
}

void MessageWriter::PushInt32Value(std::int32_t value) {
    // The cast to 32 bits comes before the widening to 64: -1 is passed as 0xFFFFFFFF, without
    // sign bits above the width.
    detail::codec::PutScalar(Target(), detail::wire::kInt32, static_cast<std::uint32_t>(value), 4);
}

void MessageWriter::PushUInt32Value(std::uint32_t value) {
    detail::codec::PutScalar(Target(), detail::wire::kUInt32, value, 4);
}

void MessageWriter::PushInt16Value(std::int16_t value) {
    detail::codec::PutScalar(Target(), detail::wire::kInt16, static_cast<std::uint16_t>(value), 2);
}

void MessageWriter::PushCharValue(char value) {
    // Plain char may be signed; without the cast, the byte 0xE9 could widen to 0xFFFFFFFFFFFFFFE9.
    detail::codec::PutScalar(Target(), detail::wire::kChar, static_cast<unsigned char>(value), 1);
}

void MessageWriter::PushBooleanValue(bool value) {
    detail::codec::PutScalar(Target(), detail::wire::kBoolean, value ? 1 : 0, 1);
}

void MessageWriter::PushDoubleValue(double value) {
    // Carries the exact bit pattern, so that the reader's BitCast restores the same double.
    detail::codec::PutScalar(Target(), detail::wire::kDouble, BitCast<std::uint64_t>(value), 8);
}

void MessageWriter::PushFloatValue(float value) {
    detail::codec::PutScalar(Target(), detail::wire::kFloat, BitCast<std::uint32_t>(value), 4);
}

void MessageWriter::PushInt64Value(std::int64_t value) {
    detail::codec::PutScalar(Target(), detail::wire::kInt64, static_cast<std::uint64_t>(value), 8);
}

void MessageWriter::PushUInt64Value(std::uint64_t value) {
    detail::codec::PutScalar(Target(), detail::wire::kUInt64, value, 8);
}

void MessageWriter::MarkNeedsReplyFlag() {
    Target().MarkNeedsReplyFlag();
}

void MessageWriter::ClearNeedsReplyFlag() {
    Target().ClearNeedsReplyFlag();
}

MessagePtr MessageWriter::FinaliseMessage() {
    // The writer keeps its own pointer, so a later Push still changes the message returned here.
    return MessagePtr(&Target());
}

}  // namespace yom
