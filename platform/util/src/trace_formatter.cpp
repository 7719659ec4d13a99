/*
 * Collects one trace text in a string stream and hands it to the tracer on Flush. SetType starts
 * or drops the stream depending on whether the tracer has the type enabled.
 */
#include <sstream>

#include "yp/tracer.h"

namespace yp {

void TraceFormatter::Start() {
    m_stream = std::make_unique<std::ostringstream>();
}

// Needs the stream made by Start(); afterwards there is none, and an empty text writes nothing.
void TraceFormatter::Flush() {
    std::string text = static_cast<std::ostringstream&>(*m_stream).str();
    m_stream.reset();
    if (!text.empty()) {
        m_tracer->Write(m_type, std::move(text));
    }
}

void TraceFormatter::SetType(TraceType type) {
    m_type = type;
    if (!m_tracer->IsEnabled(type)) {
        // Text collected so far is lost with the stream.
        m_stream.reset();
    } else if (!m_stream) {
        Start();
    }
}

TraceFormatter& operator<<(TraceFormatter& formatter, TraceType type) {
    formatter.SetType(type);
    return formatter;
}

TraceFormatter& operator<<(TraceFormatter&& formatter, TraceType type) {
    formatter.SetType(type);
    return formatter;
}

}  // namespace yp
