/*
 * Answers a message with an unexpected tag: an error line is traced if that trace is on, and the
 * message becomes a bad-tag reply either way.
 */
#include "remoting/incoming_call.h"

namespace remoting {

void TraceRefusal(const DispatchInfo& info, const char* text, std::uint16_t number) {
    yp::TraceFormatter line = info.tracer(yp::TraceType::Error);
    if (line) {
        line << text << static_cast<std::int16_t>(number) << "for interface \"" << info.dispatchName
             << "\".\n";
    }
}

void IncomingCall::RejectTag() {
    TraceRefusal(m_info, "Unexpected tag offset ", Tag());
    yom::PrepMessageForReturnBadTag(m_message);
}

}  // namespace remoting
