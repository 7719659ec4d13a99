#pragma once

#include "yu/api.h"

namespace yp {

// A library's reference on itself: while it is taken, a host that unloads the library leaves it
// loaded, and the library goes once the hold is dropped (as the host's unload would have done).
class YUTIL_API ModuleHold {
  public:
    ModuleHold() = default;
    ~ModuleHold() = default;
    ModuleHold(const ModuleHold&) = delete;
    ModuleHold& operator=(const ModuleHold&) = delete;

    // Takes a reference on the library that holds address (code or data of it), unless one is
    // held.
    void Take(const void* address) noexcept;
    // Gives the reference back. The caller runs on a call of the host, whose own reference keeps
    // the library loaded until that call returns.
    void Drop() noexcept;

  private:
    void* m_module = nullptr;
};

}  // namespace yp
