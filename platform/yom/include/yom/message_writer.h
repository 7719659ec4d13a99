#pragma once

#include <cstdint>

#include "yom/api.h"
#include "yom/message.h"
#include "yu/symbol.h"

namespace yom {

class Helper;
class ManagedObject;

// Appends typed values to a message: a new call (ManagedObject::StartNewMessage) or the reply to
// an incoming one (StartMessageReply). Values are appended in call order.
class YOM_API MessageWriter {
  public:
    MessageWriter() noexcept;
    // Appends to message (StartNewMessage uses it).
    explicit MessageWriter(const MessagePtr& message) noexcept;
    MessageWriter(MessageWriter&& other) noexcept;
    MessageWriter& operator=(MessageWriter&& other) noexcept;
    MessageWriter(const MessageWriter&) = delete;
    MessageWriter& operator=(const MessageWriter&) = delete;
    ~MessageWriter();

    // Empties the incoming message's values; the values pushed next form its reply.
    void StartMessageReply(const MessagePtr& message);

    void PushStringValue(const yu::Symbol& value);
    void PushInt32Value(std::int32_t value);
    void PushUInt32Value(std::uint32_t value);
    void PushInt16Value(std::int16_t value);
    void PushCharValue(char value);
    void PushBooleanValue(bool value);
    void PushDoubleValue(double value);
    void PushFloatValue(float value);
    void PushInt64Value(std::int64_t value);
    void PushUInt64Value(std::uint64_t value);

    void MarkNeedsReplyFlag();
    void ClearNeedsReplyFlag();

    // The message written; the writer keeps its reference until destroyed.
    MessagePtr FinaliseMessage();

  private:
    friend class Helper;
    friend class ManagedObject;
    Message& Target();

    MessagePtr m_message;
};

}  // namespace yom
