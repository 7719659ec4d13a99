// A host that returns from main with its controls open, as a browser that is closed does:
//   quarn_exit_host <controls> [--own-exchange]
// starts that many controls on its main thread, each in a window of its own, serves its message
// loop until every load-complete callback has come and returns 0 (2 when one did not come in
// time). --own-exchange first makes the process's messaging exchange the host's own, so that the
// library does not own it.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "quarnif.h"
#include "win32/windows_api.h"
#include "yom/exchange.h"

namespace {

// Long enough for viewers started under wine.
constexpr auto kPatience = std::chrono::seconds(90);

int g_loaded = 0;

void QUARNIF_CALL OnLoadComplete(void*) {
    ++g_loaded;
}

HWND MakeWindow() {
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = L"QuarnExitHost";
        return RegisterClassW(&windowClass) != 0;
    }();
    if (!registered) {
        return nullptr;
    }
    return CreateWindowExW(0, L"QuarnExitHost", L"exit host", WS_OVERLAPPED, 0, 0, 320, 240,
                           nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

bool ServeUntilLoaded(int expected) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (g_loaded < expected && std::chrono::steady_clock::now() < deadline) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    return g_loaded >= expected;
}

}  // namespace

int main(int argc, char** argv) {
    const int controls = argc > 1 ? std::atoi(argv[1]) : 1;
    if (argc > 2 && std::strcmp(argv[2], "--own-exchange") == 0 &&
        !yom::Exchange::ConfigureAsMainExchange(0)) {
        return 3;
    }
    ctrlLoadCompleteCB(&OnLoadComplete);
    for (int i = 0; i < controls; ++i) {
        const ctrlHandle control = ctrlStarted(
            reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x100 + i)), nullptr, 0);
        const HWND window = MakeWindow();
        if (control == nullptr || window == nullptr) {
            return 3;
        }
        ctrlWindowCreated(control, window, "main");
    }
    return ServeUntilLoaded(controls) ? 0 : 2;
}
