#pragma once

#include "connection.h"
#include "thread_context.h"

namespace yom::detail {

// What a waiting thread waits for.
class WaitCondition {
  public:
    virtual ~WaitCondition() = default;
    virtual bool Met() = 0;
};

// Serves the calling thread until condition is met: its queues' messages and due time-outs, and
// reading of the connections that it claims: preferred (when given) and, with claimAll, every
// open connection. Frames for other threads are handed to them.
void ServeUntil(ThreadContext& context, Connection* preferred, bool claimAll,
                WaitCondition& condition);

}  // namespace yom::detail
