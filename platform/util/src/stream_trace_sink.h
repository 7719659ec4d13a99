#pragma once

#include <cstdio>

#include "yp/trace_sink.h"

namespace yp::detail {

// Writes each line to a C stream as "[module/component] text" (or "[module/component:type]
// text" for a typed line), adding a line feed when the text does not end with one.
class StreamTraceSink : public TraceSink {
  public:
    // owned: the sink closes the stream when it is destroyed.
    StreamTraceSink(std::FILE* stream, bool owned);
    StreamTraceSink(const StreamTraceSink&) = delete;
    StreamTraceSink& operator=(const StreamTraceSink&) = delete;
    ~StreamTraceSink() override;

    void Write(const TraceLine& line) override;

  private:
    std::FILE* m_stream;
    bool m_owned;
};

}  // namespace yp::detail
