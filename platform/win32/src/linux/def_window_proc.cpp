// The system's default window procedure, for the messages this subset generates.
#include "send_path.h"

namespace {

LRESULT DefaultWindowProc(HWND window, UINT message, WPARAM /*wParam*/, LPARAM lParam) {
    constexpr UINT kNoClientSize = 0x0800;
    constexpr UINT kNoClientMove = 0x1000;
    switch (message) {
        case WM_NCCREATE:
            return TRUE;
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_WINDOWPOSCHANGED: {
            const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
            if ((pos->flags & kNoClientMove) == 0) {
                ywin32::SendToWindow(window, WM_MOVE, 0, MAKELPARAM(pos->x, pos->y));
            }
            if ((pos->flags & kNoClientSize) == 0) {
                ywin32::SendToWindow(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(pos->cx, pos->cy));
            }
            return 0;
        }
        default:
            return 0;
    }
}

}  // namespace

extern "C" {

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefaultWindowProc(window, message, wParam, lParam);
}

LRESULT WINAPI DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefaultWindowProc(window, message, wParam, lParam);
}
}
