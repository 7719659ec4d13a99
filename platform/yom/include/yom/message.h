#pragma once

#include <cstddef>
#include <cstdint>

#include "yom/api.h"
#include "yu/ref_counted.h"
#include "yu/smart_ptr.h"

namespace yom {

namespace detail {
struct MessageAccess;
}  // namespace detail

// How a delivered two-way message was answered.
enum class MessageStatus : std::uint8_t {
    Normal = 0,
    BadTable = 1,
    BadTag = 2,
    NoSuchObject = 3,
    HandlerFailed = 4
};

// One call, one-way or two-way, and for a two-way call also its answer: the callee writes the
// reply into the same message (MessageWriter::StartMessageReply), and DeliverMessage returns with
// it, or with an error status and no values when the callee refused the call.
// Values are typed on the wire; write them with MessageWriter and read them with MessageReader.
class YOM_API Message : public yu::RefCounted {
  public:
    Message() noexcept;
    ~Message() override;
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;

    // Messages come from a recycling pool, so the steady-state call path does not allocate.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size) noexcept;

    std::uint16_t GetMethodTableIndex() const noexcept { return m_tableIndex; }
    void SetMethodTableIndex(std::uint16_t index) noexcept { m_tableIndex = index; }
    // The rebound method number that the sender passed to StartNewMessage.
    std::uint16_t GetMethodTag() const noexcept { return m_tag; }

    bool GetNeedsReplyFlag() const noexcept { return m_needsReply; }
    void MarkNeedsReplyFlag() noexcept { m_needsReply = true; }
    void ClearNeedsReplyFlag() noexcept { m_needsReply = false; }

    MessageStatus GetStatus() const noexcept { return m_status; }

    // The encoded values (the call's arguments, or after the answer, the reply).
    const std::uint8_t* Data() const noexcept { return m_data; }
    std::size_t Size() const noexcept { return m_size; }

  private:
    friend struct detail::MessageAccess;
    static constexpr std::size_t kInlineCapacity = 192;

    std::uint8_t* m_data;
    std::uint32_t m_size;
    std::uint32_t m_capacity;
    std::uint16_t m_tableIndex;
    std::uint16_t m_tag;
    bool m_needsReply;
    bool m_replyStarted;
    bool m_hasHandles;
    MessageStatus m_status;
    // Where an incoming two-way message must be answered: the connection it came from (counted).
    yu::RefCounted* m_origin;
    std::uint32_t m_callId;
    std::uint32_t m_replyContext;
    std::uint8_t m_inline[kInlineCapacity];
};

using MessagePtr = yu::SmartPtr<Message>;

// Turn an incoming message into an error answer: its caller's DeliverMessage returns with the
// status BadTable or BadTag and no values. Nothing goes back for a one-way message.
YOM_API void PrepMessageForReturnBadTable(const MessagePtr& message);
YOM_API void PrepMessageForReturnBadTag(const MessagePtr& message);

// What an answer's status says, e.g. "the peer answered: bad method tag"; empty for Normal.
YOM_API const char* DescribeStatus(MessageStatus status) noexcept;

}  // namespace yom
