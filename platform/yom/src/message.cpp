#include "yom/message.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "yom/error.h"

#include "connection.h"
#include "frame.h"
#include "message_access.h"

namespace yom {
namespace {

// Recycled storage of messages: a call in steady state takes and returns one without touching
// the heap.
class MessagePool {
  public:
    void* Take() {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (!m_free.empty()) {
                void* memory = m_free.back();
                m_free.pop_back();
                return memory;
            }
        }
        return ::operator new(sizeof(Message));
    }
    void Give(void* memory) noexcept {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_free.size() < kKept) {
                m_free.push_back(memory);
                return;
            }
        }
        ::operator delete(memory);
    }
    ~MessagePool() {
        for (void* memory : m_free) {
            ::operator delete(memory);
        }
    }

  private:
    static constexpr std::size_t kKept = 4096;
    std::mutex m_lock;
    std::vector<void*> m_free;
};

MessagePool& Pool() {
    static MessagePool* pool = new MessagePool();  // messages may die during static destruction
    return *pool;
}

}  // namespace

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
    return Pool().Take();
}

void Message::operator delete(void* memory, std::size_t size) noexcept {
    if (size != sizeof(Message)) {
        ::operator delete(memory);
        return;
    }
    Pool().Give(memory);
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

namespace detail {

std::uint8_t* MessageAccess::Grow(Message& message, std::size_t extra) {
    std::size_t needed = static_cast<std::size_t>(message.m_size) + extra;
    if (needed > frame::kMaxBody - frame::kCallHeader) {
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

void MessageAccess::SetOrigin(Message& message, Connection* origin, std::uint32_t callId,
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

void MessageAccess::MarkAnswered(Message& message) noexcept {
    SetOrigin(message, nullptr, 0, 0);
}

}  // namespace detail
}  // namespace yom
