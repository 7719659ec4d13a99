#pragma once

#include <atomic>
#include <cstdint>

#include "yu/api.h"

namespace yu {

// Base of every counted object; classes that may meet in one object take it as a virtual base,
// so that the object has one count whatever interfaces it has. Counts are thread-safe.
//
// AddReference and RemoveReference take the holder's address as a tag (null for an object's
// reference to itself) and return the count after the change. RemoveReference never deletes:
// releasing through yu::ReleaseReference (which yu::SmartPtr uses) applies the zero rule:
// when the count reaches 0 the reference is taken again and ZeroReferenceCountHook is asked;
// if it answers true the reference is released again and, at 0, the object is deleted through
// its virtual destructor. A hook that answers false keeps that one reference for the object,
// which releases it later itself.
class YUTIL_API RefCounted {
  public:
    virtual ~RefCounted();
    virtual bool ZeroReferenceCountHook();

    std::int32_t AddReference(const void* tag = nullptr) noexcept {
        static_cast<void>(tag);
        return m_references.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    std::int32_t RemoveReference(const void* tag = nullptr) noexcept {
        static_cast<void>(tag);
        return m_references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    }
    std::int32_t GetReferenceCount() const noexcept {
        return m_references.load(std::memory_order_acquire);
    }

  protected:
    RefCounted() noexcept : m_references(0) {}
    // A copy is a new object: it starts without references.
    RefCounted(const RefCounted&) noexcept : m_references(0) {}
    RefCounted& operator=(const RefCounted&) noexcept { return *this; }

  private:
    std::atomic<std::int32_t> m_references;
};

// The zero rule for an object whose count has just reached 0.
YUTIL_API void ReleaseAtZero(RefCounted* object, const void* tag);

// Releases one reference by the zero rule above. A null object is ignored.
inline void ReleaseReference(RefCounted* object, const void* tag = nullptr) {
    if (object != nullptr && object->RemoveReference(tag) == 0) {
        ReleaseAtZero(object, tag);
    }
}

}  // namespace yu
