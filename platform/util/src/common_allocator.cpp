/*
 * Serves the allocator's requests from malloc and free.
 */
#include "yu/common_allocator.h"

#include <cstdlib>

namespace yu {

void* CommonAllocatorImpl::Allocate(std::size_t size, unsigned flags) noexcept {
    if (flags != 0) {
        return nullptr;
    }
    // malloc(0) may return null, which would look like a failure.
    return std::malloc(size == 0 ? 1 : size);
}

void CommonAllocatorImpl::Free(void* memory, std::size_t size) noexcept {
    static_cast<void>(size);
    std::free(memory);
}

}  // namespace yu
