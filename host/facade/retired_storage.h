#pragma once

#include <cstddef>

namespace host {

// The storage of the controls (lmlib::QuarnManager): a destroyed control's block is kept from
// reuse until kKept later controls have been destroyed, so that the next controls never get the
// address, and so the handle, of a control stopped shortly before. A late call with a stale
// handle then finds no live control behind it. At most kKept blocks are kept.
class RetiredStorage {
  public:
    static constexpr std::size_t kKept = 256;

    // Storage for a new control; throws std::bad_alloc when there is none.
    static void* Allocate(std::size_t size);
    // Keeps a destroyed control's block and gives the oldest kept one back to the heap.
    static void Retire(void* block) noexcept;
};

}  // namespace host
