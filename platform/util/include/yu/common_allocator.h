#pragma once

#include <cstddef>

#include "yu/api.h"

namespace yu {

// The process-wide allocator of counted objects, messages and queues.
class YUTIL_API CommonAllocatorImpl {
  public:
    // Memory for size bytes, aligned for any object, or null. flags is reserved and must be 0:
    // any other value gives null.
    static void* Allocate(std::size_t size, unsigned flags = 0) noexcept;
    // Returns memory from Allocate; size is the size it was allocated with. Null is ignored.
    static void Free(void* memory, std::size_t size) noexcept;
};

}  // namespace yu
