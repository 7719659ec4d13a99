/*
 * Moves sent messages, callback results and tasks between threads. A send calls the window
 * procedure directly when no other thread owns the window; otherwise it puts a shared SentMessage
 * on the owner's queue. The owner runs it through Handle, and Complete either marks it done and
 * wakes the sender or queues a callback result back to the sender. Queues and messages change
 * under the user lock, while window procedures, tasks and callbacks run without it. A blocked
 * sender serves its own incoming entries, so two threads sending to each other do not deadlock.
 */
#include "send_path.h"

#include "hooks.h"
#include "queue_wait.h"
#include "window_tree.h"

namespace ywin32 {
namespace {

// Hands `sent` to the queue of `target` and wakes its thread. Requires the user lock.
void DeliverLocked(ThreadQueue& target, std::shared_ptr<SentMessage> sent) {
    target.sent.push_back(std::move(sent));
    target.WakeLocked();
}

// Looks the window up again, because it may have been destroyed while the message was queued; the
// result is then 0. Only the procedure is copied out, and the lock is released before the call so
// that the procedure can use functions that lock.
LRESULT CallTarget(const SentMessage& sent) {
    WNDPROC proc = nullptr;
    {
        UserLock lock = LockUser();
        const Window* window = FindWindowLocked(sent.window);
        if (window == nullptr) {
            return 0;
        }
        proc = window->proc;
    }
    return proc == nullptr
               ? 0
               : CallWindowProcWithHooks(sent.window, proc, sent.message, sent.wParam, sent.lParam);
}

void Complete(const std::shared_ptr<SentMessage>& sent, LRESULT result) {
    UserLock lock = LockUser();
    if (sent->kind == SentKind::kCallback) {
        // Without a callback, or once the sender's queue is retired, nobody can take the result
        // and it is dropped.
        if (sent->callback != nullptr && sent->sender->alive) {
            // The same object travels back under a new kind, which makes Handle on the sender's
            // thread run the callback instead of the window procedure.
            sent->kind = SentKind::kCallbackResult;
            sent->result = result;
            DeliverLocked(*sent->sender, sent);
        }
        return;
    }
    sent->result = result;
    sent->done = true;
    sent->sender->WakeLocked();
}

void Handle(const std::shared_ptr<SentMessage>& sent) {
    switch (sent->kind) {
        case SentKind::kSync:
        case SentKind::kCallback:
            Complete(sent, CallTarget(*sent));
            break;
        case SentKind::kTask:
            Complete(sent, sent->task());
            break;
        case SentKind::kCallbackResult:
            sent->callback(sent->window, sent->message, sent->callback_data, sent->result);
            break;
    }
}

std::shared_ptr<SentMessage> TakeSentLocked(ThreadQueue& self) {
    if (self.sent.empty()) {
        return nullptr;
    }
    std::shared_ptr<SentMessage> sent = std::move(self.sent.front());
    self.sent.pop_front();
    return sent;
}

// Waits for the reply to `sent`, serving the thread's own incoming sent messages meanwhile.
LRESULT WaitForReply(ThreadQueue& self, const SentMessage& sent) {
    UserLock lock = LockUser();
    for (;;) {
        // Checked again in each round, because the reply can arrive while an incoming message is
        // being handled, even inside a nested send.
        if (sent.done) {
            return sent.result;
        }
        if (std::shared_ptr<SentMessage> incoming = TakeSentLocked(self)) {
            // Handle locks for itself and may run window procedures, so the lock is given up
            // around it.
            lock.unlock();
            Handle(incoming);
            lock.lock();
            continue;
        }
        // No deadline is needed: the wait ends when an entry arrives or `done` is set, and a queue
        // that goes away sets `done` too.
        WaitForWake(self, lock, std::nullopt);
    }
}

// The queue of the thread that must handle a message for `window`, or null when the calling
// thread handles it itself (its own window, or a window without a thread). Requires the lock.
ThreadQueue* OtherOwnerLocked(const Window& window, const ThreadQueue& self) {
    return !window.queue || window.queue.get() == &self ? nullptr : window.queue.get();
}

}  // namespace

LRESULT CallWindowProcWithHooks(HWND window, WNDPROC proc, UINT message, WPARAM wParam,
                                LPARAM lParam) {
    const LRESULT result = proc(window, message, wParam, lParam);
    RunCallWndProcRetHooks(window, message, wParam, lParam, result);
    return result;
}

// Takes one entry at a time in order of arrival, so whatever is sent while one is being handled is
// served in the same run.
void ProcessSentMessages(ThreadQueue& self) {
    for (;;) {
        std::shared_ptr<SentMessage> incoming;
        {
            UserLock lock = LockUser();
            incoming = TakeSentLocked(self);
        }
        if (!incoming) {
            return;
        }
        Handle(incoming);
    }
}

LRESULT RunOnWindowThread(HWND window, const std::function<LRESULT()>& work) {
    const std::shared_ptr<ThreadQueue>& self = CurrentQueue();
    UserLock lock = LockUser();
    const Window* target = FindWindowOrFailLocked(window);
    if (target == nullptr) {
        return 0;
    }
    ThreadQueue* owner = OtherOwnerLocked(*target, *self);
    if (owner == nullptr) {
        lock.unlock();
        return work();
    }
    auto sent = std::make_shared<SentMessage>();
    sent->kind = SentKind::kTask;
    sent->window = window;
    sent->sender = self;
    sent->task = work;
    DeliverLocked(*owner, sent);
    lock.unlock();
    return WaitForReply(*self, *sent);
}

LRESULT SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const std::shared_ptr<ThreadQueue>& self = CurrentQueue();
    UserLock lock = LockUser();
    const Window* target = FindWindowOrFailLocked(window);
    if (target == nullptr) {
        return 0;
    }
    ThreadQueue* owner = OtherOwnerLocked(*target, *self);
    if (owner == nullptr) {
        // Copied under the lock; `target` must not be used after the unlock, when another thread
        // may remove the window.
        const WNDPROC proc = target->proc;
        lock.unlock();
        return proc == nullptr ? 0 : CallWindowProcWithHooks(window, proc, message, wParam, lParam);
    }
    auto sent = std::make_shared<SentMessage>();
    sent->window = window;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    sent->sender = self;
    DeliverLocked(*owner, sent);
    lock.unlock();
    return WaitForReply(*self, *sent);
}

BOOL SendToWindowWithCallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                              SENDASYNCPROC callback, ULONG_PTR data) {
    const std::shared_ptr<ThreadQueue>& self = CurrentQueue();
    UserLock lock = LockUser();
    const Window* target = FindWindowOrFailLocked(window);
    if (target == nullptr) {
        return FALSE;
    }
    ThreadQueue* owner = OtherOwnerLocked(*target, *self);
    if (owner == nullptr) {
        const WNDPROC proc = target->proc;
        lock.unlock();
        const LRESULT result =
            proc == nullptr ? 0 : CallWindowProcWithHooks(window, proc, message, wParam, lParam);
        // With no other owner thread, the callback runs before this function returns instead of
        // coming back through the queue.
        if (callback != nullptr) {
            callback(window, message, data, result);
        }
        return TRUE;
    }
    auto sent = std::make_shared<SentMessage>();
    sent->kind = SentKind::kCallback;
    sent->window = window;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    sent->sender = self;
    sent->callback = callback;
    sent->callback_data = data;
    DeliverLocked(*owner, sent);
    // Says only that the message was queued. The callback runs later, when this thread processes
    // its sent messages.
    return TRUE;
}

}  // namespace ywin32
