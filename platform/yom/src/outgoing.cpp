// Sending calls and replies: the selector tables of the interfaces of this exchange's handles in
// the values go first, once per interface and connection.
#include "exchange_core.h"
#include "factory_lookup.h"
#include "handle_value.h"
#include "message_access.h"
#include "method_tables.h"

namespace yom::detail {

bool ExchangeCore::SendCall(Connection& connection, std::uint32_t target, const Message& message,
                            std::uint32_t callId, std::uint32_t replyContext, bool flushNow) {
    // A message without handles has no interfaces to announce, so the flag saves the walk over its
    // values.
    if (MessageAccess::HasHandles(message)) {
        AnnounceTables(connection, message.Data(), message.Size());
    }
    return connection.WriteCall(target, message, callId, replyContext, flushNow);
}

bool ExchangeCore::SendReply(Connection& connection, std::uint32_t callId,
                             std::uint32_t replyContext, MessageStatus status,
                             const std::uint8_t* values, std::size_t size) {
    // Only raw bytes arrive here, with no flag for handles, so the values of each reply are
    // walked.
    AnnounceTables(connection, values, size);
    return connection.WriteReply(callId, replyContext, status, values, size);
}

// Walks the encoded values from start to end. Each round moves position past one value, either as
// a handle or through SkipValue.
void ExchangeCore::AnnounceTables(Connection& connection, const std::uint8_t* values,
                                  std::size_t size) {
    std::size_t position = 0;
    while (position < size) {
        HandleValue handle;
        // SkipValue tries the same value next, so a failed ReadHandle must leave position unmoved.
        if (ReadHandle(values, size, position, handle)) {
            // Only objects of this exchange count: the tags in the table are this process's own,
            // and a null handle has no methods to call.
            if (handle.object != 0 && handle.exchange == ExchangeId() &&
                !handle.interfaceName.empty()) {
                AnnounceTable(connection, handle.interfaceName);
            }
            continue;
        }
        std::uint8_t type;
        if (!SkipValue(values, size, position, type)) {
            // An unreadable value ends the search, but the caller still sends its message.
            return;
        }
    }
}

void ExchangeCore::AnnounceTable(Connection& connection, const yu::Symbol& interfaceName) {
    // The name is marked before the factory is looked up, so an interface without a factory is
    // also tried just once per connection.
    if (!connection.MarkAnnounced(interfaceName.str())) {
        return;
    }
    ProxyFactory* factory = FactoryOf(interfaceName);
    if (factory == nullptr) {
        return;
    }
    MessagePtr table(new Message());
    WriteTableFrame(interfaceName, *factory, *table);
    // Written ahead of the call or reply, so that the peer has the tags before it meets the
    // handle.
    connection.WriteFrame(table->Data(), table->Size(), false);
}

}  // namespace yom::detail
