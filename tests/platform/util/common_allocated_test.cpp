/*
 * Checks the common allocator directly, then through a class whose objects live in its memory and
 * are counted through a virtual base. A counter owned by each test records how often the
 * destructor ran.
 */
#include "yu/common_allocated.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "yu/common_allocator.h"
#include "yu/ref_counted.h"

namespace {

TEST(CommonAllocator, GivesAlignedWritableMemoryOrNull) {
    void* memory = yu::CommonAllocatorImpl::Allocate(100, 0);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % alignof(double), 0u);
    std::memset(memory, 0xAB, 100);
    yu::CommonAllocatorImpl::Free(memory, 100);
    EXPECT_EQ(yu::CommonAllocatorImpl::Allocate(16, 1), nullptr) << "unknown flags";
    // Freeing null must be accepted and do nothing.
    yu::CommonAllocatorImpl::Free(nullptr, 0);
}

// Shaped like a proxy: counted (virtual base) and living in the common allocator.
class Allocated : public virtual yu::RefCounted, public yu::CommonAllocated {
  public:
    // The throw comes from the constructor body, so the language destroys the bases and members
    // but never runs ~Allocated.
    explicit Allocated(int& destroyed, bool fail = false) : m_destroyed(destroyed) {
        if (fail) {
            throw std::runtime_error("constructor failed");
        }
    }
    ~Allocated() override { ++m_destroyed; }
    const char* GetDebugClassName() const override { return "Allocated"; }

  private:
    // Refers to the test's local counter, which must outlive the object.
    int& m_destroyed;
    char m_payload[40] = {};
};

TEST(CommonAllocated, NewAndDeleteThroughTheCountedBase) {
    int destroyed = 0;
    yu::RefCounted* object = new Allocated(destroyed);
    // One added reference and one release destroy the object, so a new object starts without any.
    object->AddReference();
    yu::ReleaseReference(object);
    EXPECT_EQ(destroyed, 1);
}

TEST(CommonAllocated, ConstructsInAllocatorStorageAndReturnsItOnFailure) {
    int destroyed = 0;
    void* storage = yu::CommonAllocatorImpl::Allocate(sizeof(Allocated), 0);
    ASSERT_NE(storage, nullptr);
    Allocated* object = new (storage) Allocated(destroyed);
    EXPECT_STREQ(static_cast<yu::CommonAllocated*>(object)->GetDebugClassName(), "Allocated");
    // No call to Free follows, because this delete also has to give back the storage allocated by
    // hand above.
    delete static_cast<yu::CommonAllocated*>(object);
    EXPECT_EQ(destroyed, 1);

    EXPECT_THROW(static_cast<void>(new Allocated(destroyed, true)), std::runtime_error);
    // Still 1 from the first object: the failed one never counted as constructed.
    EXPECT_EQ(destroyed, 1);
}

}  // namespace
