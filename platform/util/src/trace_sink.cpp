#include "yp/trace_sink.h"

namespace yp {

TraceSink::~TraceSink() = default;

}  // namespace yp
