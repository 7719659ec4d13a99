#pragma once

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

#include "yu/smart_ptr.h"

namespace yom::detail {

// Counted objects registered with an owner: any thread adds and removes them, the owner walks
// them. The list holds no references; walking hands out counted handles, never one on an
// object whose last reference is gone.
template <class T>
class GuardedList {
  public:
    void Add(T* item) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_items.push_back(item);
    }

    void Remove(T* item) noexcept {
        std::lock_guard<std::mutex> lock(m_lock);
        m_items.erase(std::remove(m_items.begin(), m_items.end(), item), m_items.end());
    }

    // The item at index (null while it is being destroyed); false past the end. The list may
    // change between two calls, so that an item may be skipped or seen twice.
    bool At(std::size_t index, yu::SmartPtr<T>& out) const {
        yu::SmartPtr<T> item;
        bool inside;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            inside = index < m_items.size();
            if (inside && m_items[index]->GetReferenceCount() > 0) {
                item = m_items[index];
            }
        }
        out = std::move(item);  // what out held is released outside the lock
        return inside;
    }

    // Handles on every live item, as the list stands now.
    void Snapshot(std::vector<yu::SmartPtr<T>>& out) const {
        std::lock_guard<std::mutex> lock(m_lock);
        for (T* item : m_items) {
            if (item->GetReferenceCount() > 0) {
                out.emplace_back(item);
            }
        }
    }

  private:
    mutable std::mutex m_lock;
    std::vector<T*> m_items;
};

}  // namespace yom::detail
