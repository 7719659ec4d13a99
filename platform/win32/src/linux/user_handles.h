// User handles (windows, hooks, cursors): 32-bit values whose low word is a slot and whose high
// word counts the slot's reuses, so that a stale handle does not name the slot's next object.
#pragma once

#include <deque>
#include <vector>

#include "win32/windows_api.h"

namespace ywin32 {

class UserHandleTable {
  public:
    ULONG_PTR Allocate();
    void Release(ULONG_PTR handle);

  private:
    std::vector<WORD> generations_;
    std::deque<size_t> free_slots_;
};

}  // namespace ywin32
