#pragma once

namespace yp {

// The kind of a trace line. Any value from 0 to 30 may be used; 0 and 3 have names.
enum class TraceType : int {
    Info = 0,
    Error = 3,
};

constexpr int kMaxTraceType = 30;

}  // namespace yp
