#include "yp/module_hold.h"

#include <dlfcn.h>

namespace yp {

void ModuleHold::Take(const void* address) noexcept {
    if (m_module != nullptr) {
        return;
    }
    Dl_info info{};
    if (dladdr(address, &info) != 0 && info.dli_fname != nullptr) {
        m_module = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    }
}

void ModuleHold::Drop() noexcept {
    if (m_module == nullptr) {
        return;
    }
    void* module = m_module;
    m_module = nullptr;
    dlclose(module);
}

}  // namespace yp
