/*
 * Keeps a counted object alive through one pointer that is either null or stands for exactly one
 * reference. Copies store the pointer and then call Acquire, while moves hand the reference over
 * and leave the count alone. Assignments and reset build a temporary handle and swap it in, so the
 * old object is released by the temporary's destructor, when this handle already holds its new
 * value. The comparisons look at addresses and leave the counts alone.
 */
#pragma once

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

#include "yu/ref_counted.h"

namespace yu {

// Counted handle of an object derived (possibly virtually) from yu::RefCounted. Taking a raw
// pointer takes a reference; dropping the handle releases it by the zero rule of RefCounted.
template <class T>
class SmartPtr {
  public:
    using element_type = T;

    constexpr SmartPtr() noexcept : m_object(nullptr) {}
    constexpr SmartPtr(std::nullptr_t) noexcept : m_object(nullptr) {}  // NOLINT
    // Adds a reference even when the pointer already carries one: wrapping the result of Detach
    // here takes a count of 1 to 2.
    SmartPtr(T* object) : m_object(object) { Acquire(); }  // NOLINT: implicit by design
    SmartPtr(const SmartPtr& other) : m_object(other.m_object) { Acquire(); }
    // The later release passes this handle's address as tag, not the address that took the
    // reference.
    SmartPtr(SmartPtr&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    SmartPtr(const SmartPtr<U>& other) : m_object(other.get()) {  // NOLINT
        Acquire();
    }
    // Detach is used because SmartPtr<U> is another class, whose m_object is private here.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    SmartPtr(SmartPtr<U>&& other) noexcept : m_object(other.Detach()) {}  // NOLINT
    ~SmartPtr() { Drop(); }

    // On self-assignment a count of 1 rises to 2 with the temporary and falls back to 1, so the
    // object is not deleted.
    SmartPtr& operator=(const SmartPtr& other) {
        SmartPtr(other).swap(*this);
        return *this;
    }
    SmartPtr& operator=(SmartPtr&& other) noexcept {
        SmartPtr(std::move(other)).swap(*this);
        return *this;
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    SmartPtr& operator=(const SmartPtr<U>& other) {
        SmartPtr(other).swap(*this);
        return *this;
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    SmartPtr& operator=(SmartPtr<U>&& other) noexcept {
        SmartPtr(std::move(other)).swap(*this);
        return *this;
    }
    SmartPtr& operator=(T* object) {
        SmartPtr(object).swap(*this);
        return *this;
    }
    SmartPtr& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    T* get() const noexcept { return m_object; }
    T* operator->() const noexcept { return m_object; }
    T& operator*() const noexcept { return *m_object; }
    explicit operator bool() const noexcept { return m_object != nullptr; }

    void reset(T* object = nullptr) { SmartPtr(object).swap(*this); }
    void swap(SmartPtr& other) noexcept { std::swap(m_object, other.m_object); }

    // Gives up the reference without releasing it; the caller now owns it.
    T* Detach() noexcept { return std::exchange(m_object, nullptr); }

  private:
    // With a virtual base the cast reads the object, so a non-null pointer must lead to a live
    // one.
    void Acquire() {
        if (m_object) {
            static_cast<RefCounted*>(m_object)->AddReference(this);
        }
    }
    // The member is cleared before the release, so code run by the object's destruction that
    // reaches this handle finds it empty.
    void Drop() {
        if (m_object) {
            ReleaseReference(static_cast<RefCounted*>(std::exchange(m_object, nullptr)), this);
        }
    }

    T* m_object;
};

template <class T, class U>
bool operator==(const SmartPtr<T>& a, const SmartPtr<U>& b) noexcept {
    return a.get() == b.get();
}
template <class T, class U>
bool operator!=(const SmartPtr<T>& a, const SmartPtr<U>& b) noexcept {
    return a.get() != b.get();
}
template <class T, class U>
bool operator==(const SmartPtr<T>& a, const U* b) noexcept {
    return a.get() == b;
}
template <class T, class U>
bool operator!=(const SmartPtr<T>& a, const U* b) noexcept {
    return a.get() != b;
}
template <class T, class U>
bool operator==(const T* a, const SmartPtr<U>& b) noexcept {
    return a == b.get();
}
template <class T, class U>
bool operator!=(const T* a, const SmartPtr<U>& b) noexcept {
    return a != b.get();
}
template <class T>
bool operator==(const SmartPtr<T>& a, std::nullptr_t) noexcept {
    return !a;
}
template <class T>
bool operator!=(const SmartPtr<T>& a, std::nullptr_t) noexcept {
    return static_cast<bool>(a);
}
template <class T>
bool operator==(std::nullptr_t, const SmartPtr<T>& b) noexcept {
    return !b;
}
template <class T>
bool operator!=(std::nullptr_t, const SmartPtr<T>& b) noexcept {
    return static_cast<bool>(b);
}
// std::less orders unrelated addresses too, which the built-in < does not promise.
template <class T>
bool operator<(const SmartPtr<T>& a, const SmartPtr<T>& b) noexcept {
    return std::less<T*>()(a.get(), b.get());
}

// The object as U by dynamic cast: a new handle on the same object, or null.
template <class U, class T>
SmartPtr<U> DynamicCast(const SmartPtr<T>& object) {
    return SmartPtr<U>(dynamic_cast<U*>(object.get()));
}

}  // namespace yu
