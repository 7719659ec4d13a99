#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "yom/message.h"

namespace yom::detail {

// The library's own access to a message's storage and routing.
struct MessageAccess {
    // Room for extra more bytes at the end of the values, now counted as used.
    static std::uint8_t* Grow(Message& message, std::size_t extra) {
        if (extra > message.m_capacity - message.m_size) {
            return GrowStorage(message, extra);
        }
        std::uint8_t* out = message.m_data + message.m_size;
        message.m_size += static_cast<std::uint32_t>(extra);
        return out;
    }
    static std::uint8_t* GrowStorage(Message& message, std::size_t extra);
    static void Append(Message& message, const void* data, std::size_t size) {
        std::uint8_t* out = Grow(message, size);
        if (size != 0) {
            std::memcpy(out, data, size);
        }
    }
    static void Assign(Message& message, const void* data, std::size_t size) {
        message.m_size = 0;
        Append(message, data, size);
    }
    static void Clear(Message& message) noexcept { message.m_size = 0; }
    // Makes a handled message as good as new, for another call.
    static void Recycle(Message& message) noexcept;

    static void SetMethod(Message& message, std::uint16_t tableIndex, std::uint16_t tag) noexcept {
        message.m_tableIndex = tableIndex;
        message.m_tag = tag;
    }
    static void SetStatus(Message& message, MessageStatus status) noexcept {
        message.m_status = status;
    }
    static void SetNeedsReply(Message& message, bool needsReply) noexcept {
        message.m_needsReply = needsReply;
    }
    static bool ReplyStarted(const Message& message) noexcept { return message.m_replyStarted; }
    static void StartReply(Message& message) noexcept {
        message.m_replyStarted = true;
        message.m_size = 0;
    }
    static bool HasHandles(const Message& message) noexcept { return message.m_hasHandles; }
    static void NoteHandle(Message& message) noexcept { message.m_hasHandles = true; }

    // Routing of a two-way message to be answered: the connection it came from (null for a
    // message from this process), held counted, the caller's call id and its thread context.
    static void SetOrigin(Message& message, yu::RefCounted* origin, std::uint32_t callId,
                          std::uint32_t replyContext) noexcept;
    static yu::RefCounted* Origin(const Message& message) noexcept { return message.m_origin; }
    static std::uint32_t CallId(const Message& message) noexcept { return message.m_callId; }
    static std::uint32_t ReplyContext(const Message& message) noexcept {
        return message.m_replyContext;
    }
    static bool Answered(const Message& message) noexcept { return message.m_callId == 0; }
    static void MarkAnswered(Message& message) noexcept;
};

}  // namespace yom::detail
