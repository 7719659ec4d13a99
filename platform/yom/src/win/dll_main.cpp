// The library's entry point on Windows: it only tells the exchange when the library goes because
// the process ends.
#include <windows.h>

#include "exchange_core.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_DETACH && reserved != nullptr) {
        yom::detail::ExchangeCore::NoteProcessEnding();
    }
    return TRUE;
}
