// The services of object 0, the exchange itself: a peer publishes its distinguished objects with
// the main exchange and looks up those of others.
#include "exchange_core.h"
#include "message_access.h"
#include "value_codec.h"

namespace yom::detail {

// Reads both names first, because publishing and looking up open with the same two strings.
// Nothing is returned, so a malformed request does not make the router refuse the frame.
void ExchangeCore::OnServiceCall(Connection& connection, std::uint16_t service,
                                 std::uint32_t callId, std::uint32_t replyContext,
                                 const std::uint8_t* values, std::size_t size) {
    std::size_t position = 0;
    const char* text;
    std::size_t length;
    yu::Symbol className;
    yu::Symbol objectName;
    bool named = codec::GetString(values, size, position, text, length);
    if (named) {
        className = yu::Symbol(text, length);
        named = codec::GetString(values, size, position, text, length);
        objectName = yu::Symbol(text, length);
    }
    if (service == frame::kPublish && named && m_isMain) {
        HandleValue handle;
        // A peer can publish only objects of its own exchange: a handle naming another one is
        // ignored.
        if (ReadHandle(values, size, position, handle) &&
            handle.exchange == connection.PeerExchange()) {
            Publish(className, objectName, handle);
        }
    }
    // FrameRouter::OnCall lets id 0 through only for one-way calls, so nobody waits for an answer.
    if (callId == 0) {
        return;
    }
    // Any other two-way request still gets a reply, or its caller would keep waiting.
    if (service != frame::kLookup || !named || !m_isMain) {
        SendReply(connection, callId, replyContext, MessageStatus::NoSuchObject, nullptr, 0);
        return;
    }
    HandleValue found;
    Lookup(className, objectName, found);
    MessagePtr reply(new Message());
    WriteHandle(*reply, found);
    SendReply(connection, callId, replyContext, MessageStatus::Normal, reply->Data(),
              reply->Size());
}

}  // namespace yom::detail
