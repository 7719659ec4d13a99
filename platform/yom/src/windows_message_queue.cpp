#include "yom/windows_message_queue.h"

#include <atomic>
#include <map>
#include <mutex>

#include "exchange_core.h"
#include "queue_core.h"
#include "win32/windows_api.h"
#include "window_wait.h"
#if !defined(_WIN32)
#include "win32/linux_wait.h"
#endif
#include "yom/error.h"
#include "yu/smart_ptr.h"

namespace yom {
namespace detail {

// The message-only window through which a WindowsMessageQueue's thread is woken.
class WindowBinding {
  public:
    static constexpr UINT kWakeMessage = WM_APP + 0x3a1;
    static constexpr UINT_PTR kTimerId = 1;

    explicit WindowBinding(WindowsMessageQueue& queue);
    ~WindowBinding();

    HWND Window() const noexcept { return m_window; }
    // The queue's thread's wake event, as a handle for MsgWaitForMultipleObjects.
    HANDLE WakeHandle() const noexcept { return m_wakeHandle; }
    // Keeps at most one wake message under way: of three calls in a row the first posts, and the
    // others find m_posted set until Handle clears it.
    void Post() noexcept {
        // A post that failed (a full message queue) must not stop the next one.
        if (!m_posted.exchange(true) && !PostMessageA(m_window, kWakeMessage, 0, 0)) {
            m_posted.store(false);
        }
    }
    void ClearPosted() noexcept { m_posted.store(false); }

    // Runs a message of the window on its thread.
    static LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  private:
    WindowsMessageQueue& m_queue;
    HWND m_window;
    HANDLE m_wakeHandle;
    std::atomic<bool> m_posted;
};

namespace {

// The windows' registry is never destroyed: a queue that goes at process exit, after the
// library's other statics, still finds it.
std::mutex& WindowsLock() {
    static std::mutex* const lock = new std::mutex();
    return *lock;
}

std::map<HWND, WindowBinding*>& Windows() {
    static auto* const windows = new std::map<HWND, WindowBinding*>();
    return *windows;
}

const wchar_t kClassName[] = L"yomQueueWindow";

LRESULT CALLBACK QueueWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return WindowBinding::Handle(window, message, wParam, lParam);
}

// The module that owns the window class: on Windows this library itself, so that the class is
// its own and not one left behind by an earlier load of it at another address.
HINSTANCE ThisModule() {
#if defined(_WIN32)
    HMODULE module = nullptr;
    // Finds the module by the address of a function in it. The reference count stays unchanged, so
    // the handle needs no release.
    GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&QueueWindowProcedure), &module);
    return module;
#else
    return nullptr;
#endif
}

// The queue windows' class: registered on first use, unregistered when the library unloads, since
// a class left registered would name a window procedure that is gone.
class QueueWindowClass {
  public:
    QueueWindowClass() : m_module(ThisModule()) {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = QueueWindowProcedure;
        windowClass.hInstance = m_module;
        windowClass.lpszClassName = kClassName;
        // A failure here is not reported at once: CreateWindowExW then fails for want of the
        // class, and the binding throws.
        RegisterClassW(&windowClass);
    }
    ~QueueWindowClass() { UnregisterClassW(kClassName, m_module); }
    QueueWindowClass(const QueueWindowClass&) = delete;
    QueueWindowClass& operator=(const QueueWindowClass&) = delete;

    HINSTANCE Module() const noexcept { return m_module; }

  private:
    HINSTANCE m_module;
};

const QueueWindowClass& TheQueueWindowClass() {
    static const QueueWindowClass windowClass;
    return windowClass;
}

// The poller's entries as handles that MsgWaitForMultipleObjects takes (on Linux made for the
// wait from their descriptors, readable only); false when they cannot all be waited on so.
class WaitHandles {
  public:
    explicit WaitHandles(const Poller& poller) : m_count(poller.Size()) {
        m_usable = m_count < MAXIMUM_WAIT_OBJECTS;
        for (std::size_t i = 0; m_usable && i < m_count; ++i) {
            m_usable = !poller.WantsWrite(i);
        }
        for (std::size_t i = 0; m_usable && i < m_count; ++i) {
#if defined(_WIN32)
            m_handles[i] = reinterpret_cast<HANDLE>(poller.Waitable(i));
#else
            m_handles[i] = ywin32_HandleFromFd(static_cast<int>(poller.Waitable(i)));
#endif
        }
    }
    ~WaitHandles() {
#if !defined(_WIN32)
        for (std::size_t i = 0; m_usable && i < m_count; ++i) {
            CloseHandle(m_handles[i]);
        }
#endif
    }
    WaitHandles(const WaitHandles&) = delete;
    WaitHandles& operator=(const WaitHandles&) = delete;

    bool Usable() const noexcept {
        return m_usable;
    }
    DWORD Count() const noexcept {
        return static_cast<DWORD>(m_count);
    }
    const HANDLE* Handles() const noexcept {
        return m_handles;
    }

  private:
    std::size_t m_count;
    bool m_usable;
    HANDLE m_handles[MAXIMUM_WAIT_OBJECTS] = {};
};

}  // namespace

bool AwaitSocketsOrSentMessages(Poller& poller, int timeoutMs) {
    // A wait for room to write (a full socket, seldom) looks at the sent messages this often.
    constexpr int kWritingTurnMs = 5;
    if (timeoutMs == 0) {
        poller.Wait(0);
        return true;
    }
    const WaitHandles handles(poller);
    if (!handles.Usable()) {
        poller.Wait(timeoutMs < 0 || timeoutMs > kWritingTurnMs ? kWritingTurnMs : timeoutMs);
        return true;
    }
    const DWORD limit = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
    const bool sent = MsgWaitForMultipleObjects(handles.Count(), handles.Handles(), FALSE, limit,
                                                QS_SENDMESSAGE) == WAIT_OBJECT_0 + handles.Count();
    poller.Wait(0);
    return sent;
}

// Windows: PM_QS_SENDMESSAGE leaves posted messages, timers and their wake-ups as they were.
// The Linux subset handles sent messages before it looks at a filter that no posted message
// passes.
void HandleSentMessages() {
    MSG message;
#if defined(_WIN32)
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
#else
    constexpr UINT kNoPostedMessage = 0xFFFF;
    PeekMessageA(&message, nullptr, kNoPostedMessage, kNoPostedMessage, PM_NOREMOVE);
#endif
}

WindowBinding::WindowBinding(WindowsMessageQueue& queue)
    : m_queue(queue), m_window(nullptr), m_wakeHandle(nullptr), m_posted(false) {
    WakeEvent& wake = QueueCore::Of(queue).Owner().Wake();
#if defined(_WIN32)
    m_wakeHandle = wake.Handle();
#else
    m_wakeHandle = ywin32_HandleFromFd(wake.Descriptor());
#endif
    m_window = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               TheQueueWindowClass().Module(), nullptr);
    if (m_window == nullptr) {
        throw Error(ErrorKind::Transport, "cannot create the queue's window");
    }
    std::lock_guard<std::mutex> lock(WindowsLock());
    Windows()[m_window] = this;
    QueueCore::Of(queue).Owner().NoteWindows(true);
}

WindowBinding::~WindowBinding() {
    QueueCore::Of(m_queue).Owner().NoteWindows(false);
    {
        std::lock_guard<std::mutex> lock(WindowsLock());
        Windows().erase(m_window);
    }
    KillTimer(m_window, kTimerId);
    if (!DestroyWindow(m_window)) {
        PostMessageA(m_window, WM_CLOSE, 0, 0);
    }
#if !defined(_WIN32)
    CloseHandle(m_wakeHandle);
#endif
}

LRESULT WindowBinding::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowBinding* binding = nullptr;
    {
        std::lock_guard<std::mutex> lock(WindowsLock());
        auto found = Windows().find(window);
        binding = found == Windows().end() ? nullptr : found->second;
    }
    if (binding == nullptr || (message != kWakeMessage && message != WM_TIMER)) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    // Holds the queue while OnWakeup runs, since a handler may drop the last other reference to
    // it.
    yu::SmartPtr<WindowsMessageQueue> queue(&binding->m_queue);
    if (message == kWakeMessage) {
        // Cleared before the work, so that a signal given during OnWakeup posts a new message
        // instead of being lost.
        binding->ClearPosted();
    }
    queue->OnWakeup();
    return 0;
}

}  // namespace detail

WindowsMessageQueue::WindowsMessageQueue() : m_binding(new detail::WindowBinding(*this)) {}

WindowsMessageQueue::~WindowsMessageQueue() {
    delete m_binding;
}

void WindowsMessageQueue::RunMessageLoop() {
    detail::QueueCore& core = detail::QueueCore::Of(*this);
    detail::ExchangeCore& exchange = detail::ExchangeCore::Instance();
    const bool served = core.ServesExchange(exchange.IsActive());
    HANDLE wake = m_binding->WakeHandle();
    MSG message;
    for (;;) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                return;
            }
            DispatchMessageA(&message);
        }
        if (core.TakeStop() || (served && !exchange.IsActive())) {
            return;
        }
        MsgWaitForMultipleObjects(1, &wake, FALSE, INFINITE, QS_ALLINPUT);
        core.Owner().Wake().Consume();
        PollNewMessages();
    }
}

void WindowsMessageQueue::QueueSpecificPreShutdown() {
    KillTimer(m_binding->Window(), detail::WindowBinding::kTimerId);
}

void WindowsMessageQueue::SignalNewMessages() {
    MessageQueue::SignalNewMessages();
    m_binding->Post();
}

void WindowsMessageQueue::QueueSpecificTimeoutWork() {
    detail::QueueCore& core = detail::QueueCore::Of(*this);
    // Another thread leaves the window's timer alone and only wakes the queue.
    if (!core.OnOwnerThread()) {
        SignalNewMessages();
        return;
    }
    int remaining = CheckTimeRemaining();
    if (remaining < 0) {
        KillTimer(m_binding->Window(), detail::WindowBinding::kTimerId);
    } else if (remaining == 0) {
        // Already due: it is handled through a wake message, not inside this call.
        m_binding->Post();
    } else {
        // The fixed id makes this replace the earlier timer, so there is one at a time; with 250
        // remaining, WM_TIMER comes after about 250 ms.
        SetTimer(m_binding->Window(), detail::WindowBinding::kTimerId, static_cast<UINT>(remaining),
                 nullptr);
    }
}

const char* WindowsMessageQueue::GetDebugClassName() const {
    return "yom::WindowsMessageQueue";
}

}  // namespace yom
