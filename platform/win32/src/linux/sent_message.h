// A message on its way to another thread's window, or a callback result or task for a thread.
#pragma once

#include <functional>
#include <memory>

#include "win32/windows_api.h"

namespace ywin32 {

struct ThreadQueue;

enum class SentKind {
    kSync,            // SendMessageA: the sender waits for the result
    kCallback,        // SendMessageCallbackA: the result goes back to the sender's queue
    kCallbackResult,  // a result on its way back: the callback runs on the sender's thread
    kTask,            // work that must run on the window's thread; the sender waits
};

struct SentMessage {
    SentKind kind = SentKind::kSync;
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::shared_ptr<ThreadQueue> sender;
    SENDASYNCPROC callback = nullptr;
    ULONG_PTR callback_data = 0;
    std::function<LRESULT()> task;
    LRESULT result = 0;
    bool done = false;
};

}  // namespace ywin32
