#include "yom/message.h"

#include <cstdlib>
#include <new>

#include "yom/error.h"

#include "frame.h"
#include "message_access.h"
#include "message_pool.h"

namespace yom {

Message::Message() noexcept
    : m_data(m_inline),
      m_size(0),
      m_capacity(kInlineCapacity),
      m_tableIndex(0),
      m_tag(0),
      m_needsReply(false),
      m_replyStarted(false),
      m_hasHandles(false),
      m_status(MessageStatus::Normal),
      m_origin(nullptr),
      m_callId(0),
      m_replyContext(0) {}

Message::~Message() {
    if (m_data != m_inline) {
        std::free(m_data);
    }
    if (m_origin != nullptr) {
        yu::ReleaseReference(m_origin);
    }
}

void* Message::operator new(std::size_t size) {
    if (size != sizeof(Message)) {
        return ::operator new(size);
    }
    return detail::MessageCache::OfThisThread().Take(size);
}

void Message::operator delete(void* memory, std::size_t size) noexcept {
    if (size != sizeof(Message)) {
        ::operator delete(memory);
        return;
    }
    detail::MessageCache* cache = detail::MessageCache::IfAny();
    if (cache != nullptr) {
        cache->Give(memory);
    } else {
        detail::GiveSharedBlock(memory);
    }
}

void PrepMessageForReturnBadTable(const MessagePtr& message) {
    if (message) {
        detail::MessageAccess::SetStatus(*message, MessageStatus::BadTable);
    }
}

void PrepMessageForReturnBadTag(const MessagePtr& message) {
    if (message) {
        detail::MessageAccess::SetStatus(*message, MessageStatus::BadTag);
    }
}

const char* DescribeStatus(MessageStatus status) noexcept {
    switch (status) {
        case MessageStatus::Normal:
            break;
        case MessageStatus::BadTable:
            return "the peer answered: bad method table";
        case MessageStatus::BadTag:
            return "the peer answered: bad method tag";
        case MessageStatus::NoSuchObject:
            return "the peer has no such object";
        case MessageStatus::HandlerFailed:
            return "the peer's handler failed";
    }
    return "";
}

namespace detail {

// Returns the start of the extra bytes, which already count in m_size, so the caller must fill
// them all. Growth moves the data and makes earlier pointers into it invalid. A capacity of 100
// with 450 bytes needed doubles to 200, 400 and then 800. Both throws come before any change to
// the message.
std::uint8_t* MessageAccess::GrowStorage(Message& message, std::size_t extra) {
    std::size_t needed = static_cast<std::size_t>(message.m_size) + extra;
    if (needed > frame::kMaxValues) {
        throw Error(ErrorKind::Misuse, "message too large");
    }
    if (needed > message.m_capacity) {
        std::size_t capacity = message.m_capacity * 2;
        while (capacity < needed) {
            capacity *= 2;
        }
        auto* larger = static_cast<std::uint8_t*>(std::malloc(capacity));
        if (larger == nullptr) {
            throw std::bad_alloc();
        }
        std::memcpy(larger, message.m_data, message.m_size);
        if (message.m_data != message.m_inline) {
            std::free(message.m_data);
        }
        message.m_data = larger;
        message.m_capacity = static_cast<std::uint32_t>(capacity);
    }
    std::uint8_t* out = message.m_data + message.m_size;
    message.m_size = static_cast<std::uint32_t>(needed);
    return out;
}

void MessageAccess::SetOrigin(Message& message, yu::RefCounted* origin, std::uint32_t callId,
                              std::uint32_t replyContext) noexcept {
    if (origin != nullptr) {
        origin->AddReference(&message);
    }
    if (message.m_origin != nullptr) {
        yu::ReleaseReference(message.m_origin, &message);
    }
    message.m_origin = origin;
    message.m_callId = callId;
    message.m_replyContext = replyContext;
}

void MessageAccess::Recycle(Message& message) noexcept {
    constexpr std::uint32_t kKeptCapacity = 64 * 1024;
    // A buffer of up to 65536 bytes is kept for the next use, a larger one is freed. This relies
    // on kInlineCapacity not exceeding that limit, since the inline buffer must not reach free.
    if (message.m_capacity > kKeptCapacity) {
        std::free(message.m_data);
        message.m_data = message.m_inline;
        message.m_capacity = Message::kInlineCapacity;
    }
    message.m_size = 0;
    message.m_tableIndex = 0;
    message.m_tag = 0;
    message.m_needsReply = false;
    message.m_replyStarted = false;
    message.m_hasHandles = false;
    message.m_status = MessageStatus::Normal;
    SetOrigin(message, nullptr, 0, 0);
}

void MessageAccess::MarkAnswered(Message& message) noexcept {
    SetOrigin(message, nullptr, 0, 0);
}

}  // namespace detail
}  // namespace yom
