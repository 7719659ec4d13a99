#pragma once

#include <memory>
#include <string>

#include "yp/trace_sink.h"
#include "yu/api.h"

namespace yp {

class LMTracer;

// The process-wide switchboard of tracing: which tracers write which lines, and to which sink.
// The configuration text is described in platform/util/README.md. Thread-safe.
class YUTIL_API LMTraceController {
  public:
    static LMTraceController& Instance();

    // Applies a configuration text. With replace the text's filters take the place of the current
    // ones, otherwise they are added to them. The sink changes only when the text names an output.
    // A malformed text, or an output file that cannot be opened, changes nothing and gives false.
    bool Configure(const std::string& text, bool replace);
    // The current filters as a configuration text (without output).
    std::string GetConfiguration() const;

    // Installs the sink that receives every written line (null: standard error) and returns the
    // one it replaces.
    std::shared_ptr<TraceSink> SetSink(std::shared_ptr<TraceSink> sink);

    // Hands one line to the sink.
    void Write(const TraceLine& line);

    LMTraceController(const LMTraceController&) = delete;
    LMTraceController& operator=(const LMTraceController&) = delete;

  private:
    friend class LMTracer;
    struct State;

    LMTraceController();
    ~LMTraceController();
    void Register(LMTracer& tracer);
    void Unregister(LMTracer& tracer);

    std::unique_ptr<State> m_state;
};

}  // namespace yp
