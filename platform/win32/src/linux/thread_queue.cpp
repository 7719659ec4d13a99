/*
 * Creates a thread's queue and takes it down again. The first CurrentQueue call on a thread builds
 * a thread-local QueueOwner, which registers the queue under the thread id; its destructor runs
 * when the thread ends and retires the queue. Both ends take the user lock, so the first call must
 * not be made with the lock held.
 */
#include "thread_queue.h"

#include <vector>

#include "hooks.h"
#include "window_tree.h"

namespace ywin32 {
namespace {

// Answers what other threads still wait for from a queue that goes away.
void AbandonSentMessagesLocked(ThreadQueue& queue) {
    for (const std::shared_ptr<SentMessage>& sent : queue.sent) {
        // Only these kinds have a sender blocked in WaitForReply; callbacks and callback results
        // are dropped unanswered.
        if (sent->kind == SentKind::kSync || sent->kind == SentKind::kTask) {
            sent->result = 0;
            sent->done = true;
            sent->sender->WakeLocked();
        }
    }
    queue.sent.clear();
}

void RemoveThreadWindowsLocked(const ThreadQueue& queue) {
    UserState& state = UserState::Get();
    // Handles are collected first so that no window is removed while the map is being walked. The
    // lookup below skips a window that has gone meanwhile.
    std::vector<HWND> owned;
    for (const auto& entry : state.windows) {
        if (entry.second->queue.get() == &queue) {
            owned.push_back(entry.second->handle);
        }
    }
    for (HWND handle : owned) {
        if (Window* window = FindWindowLocked(handle)) {
            RemoveWindowLocked(window);
        }
    }
}

// A thread that ends takes its windows, hooks, timers and queue with it.
void RetireQueue(const std::shared_ptr<ThreadQueue>& queue) {
    UserLock lock = LockUser();
    UserState& state = UserState::Get();
    // From here on Complete drops callback results meant for this thread.
    queue->alive = false;
    RemoveThreadWindowsLocked(*queue);
    RemoveThreadHooksLocked(queue->thread_id);
    AbandonSentMessagesLocked(*queue);
    queue->timers.clear();
    const auto it = state.queues.find(queue->thread_id);
    // A thread id can be reused, so the entry is erased only if it still holds this queue.
    if (it != state.queues.end() && it->second == queue) {
        state.queues.erase(it);
    }
}

class QueueOwner {
  public:
    QueueOwner() : queue_(std::make_shared<ThreadQueue>(GetCurrentThreadId())) {
        queue_->process_id = GetCurrentProcessId();
        UserLock lock = LockUser();
        UserState::Get().queues[queue_->thread_id] = queue_;
    }
    ~QueueOwner() { RetireQueue(queue_); }
    QueueOwner(const QueueOwner&) = delete;
    QueueOwner& operator=(const QueueOwner&) = delete;

    const std::shared_ptr<ThreadQueue>& queue() const { return queue_; }

  private:
    std::shared_ptr<ThreadQueue> queue_;
};

}  // namespace

const std::shared_ptr<ThreadQueue>& CurrentQueue() {
    thread_local const QueueOwner t_owner;
    return t_owner.queue();
}

}  // namespace ywin32
