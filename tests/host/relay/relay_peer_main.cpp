// relay_peer: a process of its own for the relay's tests. It makes its control window, writes
// the window's handle to the file named by its one argument, and serves commands until told to
// quit.
#include <cstdint>
#include <fstream>

#include "peer_windows.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    const HWND control = relay_test::CreatePeerControlWindow();
    if (control == nullptr) {
        return 1;
    }
    {
        std::ofstream handle(argv[1]);
        handle << reinterpret_cast<std::uintptr_t>(control) << "\n";
    }
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
