#pragma once

#include "yom/managed_object.h"
#include "yom/message.h"
#include "yu/smart_ptr.h"

namespace yom::detail {

// A message waiting in a queue, with a reference on the object that it is for.
struct QueuedMessage {
    MessagePtr message;
    yu::SmartPtr<ManagedObject> target;
};

}  // namespace yom::detail
