/*
 * Formats each trace line into one string and writes it to a C stream with a single call, followed
 * by a flush so that the line is out even if the program then crashes. An owned stream must not be
 * null, as the destructor closes it.
 */
#include "stream_trace_sink.h"

#include <string>

namespace yp::detail {

StreamTraceSink::StreamTraceSink(std::FILE* stream, bool owned)
    : m_stream(stream), m_owned(owned) {}

StreamTraceSink::~StreamTraceSink() {
    if (m_owned) {
        std::fclose(m_stream);
    }
}

void StreamTraceSink::Write(const TraceLine& line) {
    std::string out = "[" + line.module + "/" + line.component;
    if (line.type) {
        out += ":" + std::to_string(static_cast<int>(*line.type));
    }
    out += "] " + line.text;
    // The bracketed prefix keeps out from being empty, so back() is valid even for an empty text.
    if (out.back() != '\n') {
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), m_stream);
    std::fflush(m_stream);
}

}  // namespace yp::detail
