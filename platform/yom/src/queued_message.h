#pragma once

#include "yom/managed_object.h"
#include "yom/message.h"
#include "yu/smart_ptr.h"

namespace yom::detail {

// A message waiting in a queue, with a reference on the object that it is for. A call came
// through the exchange or waits for its answer; a thread waiting in a two-way call serves calls
// only, and the other messages (one-way messages of this process) wait for the queue's turn.
struct QueuedMessage {
    MessagePtr message;
    yu::SmartPtr<ManagedObject> target;
    bool call = true;
};

}  // namespace yom::detail
