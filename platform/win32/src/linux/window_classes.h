// Registered window classes. Requires the user lock.
#pragma once

#include "user_state.h"

namespace ywin32 {

// The class that `name` (a text or an atom) names for windows of `instance`: a class of that
// module, else a global one.
std::shared_ptr<WindowClass> FindClassLocked(LPCWSTR name, HINSTANCE instance);

}  // namespace ywin32
