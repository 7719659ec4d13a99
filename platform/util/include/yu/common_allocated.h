#pragma once

#include <cstddef>
#include <new>

#include "yu/api.h"

namespace yu {

// Base of classes whose objects live in the common allocator: new takes their storage from
// yu::CommonAllocatorImpl and the sized delete gives it back with the object's size.
class YUTIL_API CommonAllocated {
  public:
    virtual ~CommonAllocated();
    virtual const char* GetDebugClassName() const;

    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size) noexcept;
    // Construction in storage already taken from the allocator.
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}

  protected:
    CommonAllocated() = default;
    CommonAllocated(const CommonAllocated&) = default;
    CommonAllocated& operator=(const CommonAllocated&) = default;
};

}  // namespace yu
