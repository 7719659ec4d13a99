#pragma once

#include <optional>
#include <string>

#include "yp/trace_type.h"
#include "yu/api.h"

namespace yp {

// One line as a tracer wrote it. type is empty for printf-style lines written without a type.
// text is exactly the text written (no prefix, no line feed added).
struct TraceLine {
    std::string module;
    std::string component;
    std::optional<TraceType> type;
    std::string text;
};

// Where trace lines go. The controller calls Write for one line at a time.
class YUTIL_API TraceSink {
  public:
    virtual ~TraceSink();
    virtual void Write(const TraceLine& line) = 0;

  protected:
    TraceSink() = default;
    TraceSink(const TraceSink&) = default;
    TraceSink& operator=(const TraceSink&) = default;
};

}  // namespace yp
