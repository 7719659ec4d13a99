/*
 * Pins the library that contains this code by raising the loader's reference count on it, and
 * later gives that one reference back. A null handle means nothing is held, so a failed lookup
 * leaves nothing to drop.
 */
#include "host/module/module_hold.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace host {

namespace {

// An address inside this library, which names it to the loader.
void Anchor() {}

}  // namespace

void ModuleHold::Take() noexcept {
    if (m_module != nullptr) {
        return;
    }
#if defined(_WIN32)
    HMODULE module = nullptr;
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                           reinterpret_cast<LPCWSTR>(&Anchor), &module)) {
        m_module = module;
    }
#else
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&Anchor), &info) != 0 && info.dli_fname != nullptr) {
        // RTLD_NOLOAD maps nothing new: it only adds a reference to the copy already loaded.
        m_module = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    }
#endif
}

void ModuleHold::Drop() noexcept {
    if (m_module == nullptr) {
        return;
    }
    void* module = m_module;
    m_module = nullptr;
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(module));
#else
    dlclose(module);
#endif
}

}  // namespace host
