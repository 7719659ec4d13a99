// Everything user32 keeps for the process, guarded by one lock. Window procedures, hooks,
// timer procedures and callbacks are never called while it is held.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "thread_queue.h"
#include "user_handles.h"

namespace ywin32 {

struct WindowClass {
    std::wstring name;
    ATOM atom = 0;
    HINSTANCE instance = nullptr;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int windows = 0;
};

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<ThreadQueue> queue;  // null for the desktop and the message-only root
    std::shared_ptr<WindowClass> window_class;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD ex_style = 0;
    Window* parent = nullptr;
    Window* owner = nullptr;
    std::vector<Window*> children;  // z-order, topmost first
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool destroying = false;
};

struct Hook {
    HHOOK handle = nullptr;
    DWORD target_thread = 0;
    DWORD owner_thread = 0;
    HOOKPROC proc = nullptr;
    std::atomic<bool> removed{false};
};

struct UserState {
    static UserState& Get();

    std::mutex mutex;
    UserHandleTable handles;
    std::unordered_map<ULONG_PTR, std::unique_ptr<Window>> windows;
    Window* desktop = nullptr;
    Window* message_root = nullptr;
    std::vector<std::shared_ptr<WindowClass>> classes;
    std::unordered_map<std::wstring, ATOM> atoms;  // by lower-case class name
    ATOM next_atom = 0xC000;
    std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>> queues;
    std::unordered_map<ULONG_PTR, std::shared_ptr<Hook>> hooks;
    std::unordered_map<DWORD, std::vector<std::shared_ptr<Hook>>> thread_hooks;  // newest first
    HCURSOR arrow_cursor = nullptr;
    UINT_PTR next_timer_id = 0x7FFF;
};

using UserLock = std::unique_lock<std::mutex>;

inline UserLock LockUser() {
    return UserLock(UserState::Get().mutex);
}

}  // namespace ywin32
