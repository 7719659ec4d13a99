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

#include "plain_host.h"
#include "quarnif.h"
#include "yom/exchange.h"

namespace {

// Long enough for viewers started under wine.
constexpr auto kPatience = std::chrono::milliseconds(90000);

int g_loaded = 0;

void QUARNIF_CALL OnLoadComplete(void*) {
    ++g_loaded;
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
        const HWND window = plain_host::MakeWindow();
        if (control == nullptr || window == nullptr) {
            return 3;
        }
        ctrlWindowCreated(control, window, "main");
    }
    return plain_host::ServeUntil([controls] { return g_loaded >= controls; }, kPatience) ? 0 : 2;
}
