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

// What a serving thread handles of its queues.
enum class Serving {
    // Whole turns (messages, due time-outs, the shut-down notice), reading every open
    // connection: a queue's own loop.
    Turns,
    // Incoming calls only, reading the connection of the call: a thread waiting in a two-way
    // call. The rest waits for the queue's next turn.
    Calls
};

// Serves the calling thread until condition is met: what serving says of its queues, and the
// reading of the connections that it claims: preferred (when given) and, for turns, every open
// connection. Frames for other threads are handed to them. A thread that has windows also
// serves the messages that other threads send to them meanwhile.
void ServeUntil(ThreadContext& context, Connection* preferred, Serving serving,
                WaitCondition& condition);

}  // namespace yom::detail
