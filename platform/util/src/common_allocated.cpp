/*
 * Routes new and delete of derived objects through CommonAllocatorImpl.
 */
#include "yu/common_allocated.h"

#include "yu/common_allocator.h"

namespace yu {

CommonAllocated::~CommonAllocated() = default;

const char* CommonAllocated::GetDebugClassName() const {
    return "yu::CommonAllocated";
}

void* CommonAllocated::operator new(std::size_t size) {
    void* memory = CommonAllocatorImpl::Allocate(size, 0);
    // An operator new that is not noexcept must throw on failure, since the new expression does
    // not test its result for null.
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return memory;
}

void CommonAllocated::operator delete(void* memory, std::size_t size) noexcept {
    CommonAllocatorImpl::Free(memory, size);
}

}  // namespace yu
