#pragma once

#include "yp/spin_lock.h"

namespace yp {

// Base of an object that guards itself with its own spin lock. Owner names the guarded class;
// a Lock object holds the lock for its lifetime:
//     ObjectLevelLockable<Session*>::Lock lock(*this);
template <class Owner>
class ObjectLevelLockable {
  public:
    static constexpr unsigned kDefaultSpinCount = 500;

    class Lock {
      public:
        explicit Lock(const ObjectLevelLockable& object) : m_lock(object.m_lock) { m_lock.Lock(); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        ~Lock() { m_lock.Unlock(); }

      private:
        SpinLock& m_lock;
    };

    explicit ObjectLevelLockable(unsigned spinCount = kDefaultSpinCount) : m_lock(spinCount) {}
    ObjectLevelLockable(const ObjectLevelLockable&) = delete;
    ObjectLevelLockable& operator=(const ObjectLevelLockable&) = delete;
    virtual ~ObjectLevelLockable() = default;

  private:
    mutable SpinLock m_lock;
};

}  // namespace yp
