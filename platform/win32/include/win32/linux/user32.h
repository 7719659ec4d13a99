// user32 subset: window classes, windows with parents, owners and z-order, per-thread message
// queues, sent and posted messages, timers, the WH_CALLWNDPROCRET hook and message waits.
#pragma once

#include "win32/linux/types.h"

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_SHOWWINDOW 0x0018
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_TIMER 0x0113
// Numbers from WM_USER up to 0x7FFF belong to the window class that defines them; those from
// WM_APP up to 0xBFFF are for the application.
#define WM_USER 0x0400
#define WM_APP 0x8000

#define SIZE_RESTORED 0

// Zero, so it cannot be tested with &; a window is overlapped when neither WS_POPUP nor WS_CHILD
// is set.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
// Two bits, so test with (style & WS_CAPTION) == WS_CAPTION; a non-zero result may mean just one
// of them.
#define WS_CAPTION 0x00C00000L
#define WS_EX_NOPARENTNOTIFY 0x00000004L

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_GLOBALCLASS 0x4000

// A class background brush takes this index plus one, here 6, so that index 0 is not mistaken for
// a null brush.
#define COLOR_WINDOW 5
#define IDC_ARROW MAKEINTRESOURCEA(32512)

// The lowest int, -2147483648, which no real coordinate or size would use.
#define CW_USEDEFAULT (static_cast<int>(0x80000000))
// HWND_TOP and HWND_BOTTOM are places in the z-order, and HWND_MESSAGE is a parent for
// message-only windows; none of them is a window to send to.
#define HWND_TOP (reinterpret_cast<HWND>(0))
#define HWND_BOTTOM (reinterpret_cast<HWND>(1))
#define HWND_MESSAGE (reinterpret_cast<HWND>(static_cast<LONG_PTR>(-3)))

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
// Equal to SW_SHOWNORMAL, so a switch cannot have a case for both.
#define SW_NORMAL 1
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

// The SWP_NO flags switch parts off, so flags of 0 change size, position and z-order together. To
// only show a window, combine 0x0001 | 0x0002 | 0x0004 | 0x0040 = 0x0047.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080

// Negative, because indexes from 0 up address the extra bytes reserved by cbWndExtra.
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)

#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3

#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
#define QS_HOTKEY 0x0080
#define QS_ALLPOSTMESSAGE 0x0100
#define QS_RAWINPUT 0x0400
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
// Works out as 0x0006 | 0x0001 | 0x0400 = 0x0407.
#define QS_INPUT (QS_MOUSE | QS_KEY | QS_RAWINPUT)
#define QS_ALLEVENTS (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY)
// Differs from QS_ALLEVENTS only by QS_SENDMESSAGE: 0x04FF against 0x04BF. QS_ALLPOSTMESSAGE is in
// neither.
#define QS_ALLINPUT (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY | QS_SENDMESSAGE)

// In milliseconds: 10 ms here, and about 24.8 days for the maximum.
#define USER_TIMER_MINIMUM 0x0000000A
#define USER_TIMER_MAXIMUM 0x7FFFFFFF

#define WH_CALLWNDPROCRET 12
#define HC_ACTION 0

using WNDPROC = LRESULT(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void(CALLBACK*)(HWND, UINT, UINT_PTR, DWORD);
using HOOKPROC = LRESULT(CALLBACK*)(int, WPARAM, LPARAM);
using SENDASYNCPROC = void(CALLBACK*)(HWND, UINT, ULONG_PTR, LRESULT);

// hwnd is null for a message posted to a thread, so DispatchMessageA has no window to give it to;
// the message loop must handle it.
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;

// Clear the whole struct before filling it, so that members left unset are null rather than
// random.
struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};

// Reaches the window procedure through lParam of WM_NCCREATE and WM_CREATE; lpCreateParams carries
// the last argument of CreateWindowExW. Height comes before width and y before x, the reverse of
// that call, so fill it by name.
struct CREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};

// lParam of WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED points to it. A handler of the first may
// edit it to alter the coming change.
struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};

// What a WH_CALLWNDPROCRET hook finds through lParam once the window procedure has returned. The
// members run in the reverse order of the procedure's arguments, with the result in front.
struct CWPRETSTRUCT {
    LRESULT lResult;
    LPARAM lParam;
    WPARAM wParam;
    UINT message;
    HWND hwnd;
};

extern "C" {

// Returns 0 on failure; otherwise an atom that MAKEINTATOM can turn into a class name argument.
YWIN32_API ATOM WINAPI RegisterClassW(const WNDCLASSW* windowClass);
YWIN32_API BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE instance);
// Only the system's arrow cursor (NULL, IDC_ARROW).
YWIN32_API HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR cursorName);

// WM_NCCREATE and WM_CREATE arrive before this returns, so the procedure runs before the caller
// has the handle. Without WS_CHILD, parent names the owner.
YWIN32_API HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName,
                                       DWORD style, int x, int y, int width, int height,
                                       HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Call it on the thread that created the window.
YWIN32_API BOOL WINAPI DestroyWindow(HWND window);
YWIN32_API LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
YWIN32_API LRESULT WINAPI DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
YWIN32_API BOOL WINAPI ShowWindow(HWND window, int command);
YWIN32_API BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// Position, size, z-order among siblings (HWND_TOP, HWND_BOTTOM or below a sibling) and
// visibility, made on the thread that owns the window.
YWIN32_API BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width,
                                    int height, UINT flags);

YWIN32_API BOOL WINAPI IsWindow(HWND window);
// Also false when the window has WS_VISIBLE but one of its parents is hidden.
YWIN32_API BOOL WINAPI IsWindowVisible(HWND window);
// For a popup this gives the owner; GetAncestor with GA_PARENT leaves owners out.
YWIN32_API HWND WINAPI GetParent(HWND window);
YWIN32_API HWND WINAPI GetAncestor(HWND window, UINT flags);
YWIN32_API HWND WINAPI GetWindow(HWND window, UINT command);
YWIN32_API LONG WINAPI GetWindowLongA(HWND window, int index);
YWIN32_API DWORD WINAPI GetWindowThreadProcessId(HWND window, LPDWORD processId);

// Returns without waiting for the message to be handled, so lParam must not point to the caller's
// locals; SendMessageA waits for the result.
YWIN32_API BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
YWIN32_API BOOL WINAPI PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam,
                                          LPARAM lParam);
YWIN32_API LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The callback runs on the sending thread, and only while that thread is fetching messages.
YWIN32_API BOOL WINAPI SendMessageCallbackA(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                            SENDASYNCPROC callback, ULONG_PTR data);
// Gives 0 for WM_QUIT and -1 on an error, so a loop should test for a result above 0.
YWIN32_API BOOL WINAPI GetMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax);
YWIN32_API BOOL WINAPI PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax,
                                    UINT removeFlags);
YWIN32_API BOOL WINAPI TranslateMessage(const MSG* message);
YWIN32_API LRESULT WINAPI DispatchMessageA(const MSG* message);
// Waits for any one of the objects or for input (wait-all is not supported).
YWIN32_API DWORD WINAPI MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                                  DWORD milliseconds, DWORD wakeMask);

// With a null window the id passed in is not used; keep the returned one for KillTimer.
YWIN32_API UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC timerProc);
YWIN32_API BOOL WINAPI KillTimer(HWND window, UINT_PTR id);

// Only WH_CALLWNDPROCRET on a thread of this process.
YWIN32_API HHOOK WINAPI SetWindowsHookExA(int hookId, HOOKPROC hookProc, HINSTANCE module,
                                          DWORD threadId);
// A hook procedure should pass the call on with this, or hooks installed earlier miss it.
YWIN32_API LRESULT WINAPI CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
YWIN32_API BOOL WINAPI UnhookWindowsHookEx(HHOOK hook);
}
