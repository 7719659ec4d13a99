// A thread's posted messages in arrival order: a ring that grows by doubling and then reuses its
// storage, so steady posting allocates nothing.
#pragma once

#include <cstddef>
#include <vector>

#include "win32/windows_api.h"

namespace ywin32 {

class MessageRing {
  public:
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    const MSG& at(size_t index) const { return slots_[Slot(index)]; }

    void push_back(const MSG& message) {
        if (size_ == slots_.size()) {
            Grow();
        }
        slots_[Slot(size_)] = message;
        ++size_;
    }

    // Removes the message at `index`, keeping the order of the others.
    void erase(size_t index) {
        if (index == 0) {
            pop_front();
            return;
        }
        for (size_t i = index; i + 1 < size_; ++i) {
            slots_[Slot(i)] = slots_[Slot(i + 1)];
        }
        --size_;
    }

    void pop_front() {
        head_ = Slot(1);
        --size_;
        if (size_ == 0) {
            head_ = 0;
        }
    }

    // Removes every message for which `remove` holds.
    template <typename Predicate>
    void remove_if(Predicate remove) {
        size_t kept = 0;
        for (size_t i = 0; i < size_; ++i) {
            if (!remove(at(i))) {
                slots_[Slot(kept)] = at(i);
                ++kept;
            }
        }
        size_ = kept;
        if (size_ == 0) {
            head_ = 0;
        }
    }

  private:
    size_t Slot(size_t index) const { return (head_ + index) % slots_.size(); }

    void Grow() {
        std::vector<MSG> grown(slots_.empty() ? 16 : slots_.size() * 2);
        for (size_t i = 0; i < size_; ++i) {
            grown[i] = at(i);
        }
        slots_.swap(grown);
        head_ = 0;
    }

    std::vector<MSG> slots_;
    size_t head_ = 0;
    size_t size_ = 0;
};

}  // namespace ywin32
