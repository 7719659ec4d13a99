#include "yp/module_hold.h"

#include <windows.h>

namespace yp {

void ModuleHold::Take(const void* address) noexcept {
    if (m_module != nullptr) {
        return;
    }
    HMODULE module = nullptr;
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, static_cast<LPCWSTR>(address),
                           &module)) {
        m_module = module;
    }
}

void ModuleHold::Drop() noexcept {
    if (m_module == nullptr) {
        return;
    }
    void* module = m_module;
    m_module = nullptr;
    FreeLibrary(static_cast<HMODULE>(module));
}

}  // namespace yp
