// A thread's message queue: posted messages, incoming sent messages, timers and the wake-up
// signal its loop waits on. Every field is guarded by the user lock.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "clock.h"
#include "message_ring.h"
#include "sent_message.h"
#include "unique_fd.h"

namespace ywin32 {

struct Timer {
    HWND window;
    UINT_PTR id;
    DWORD elapse;
    TIMERPROC proc;
    TimePoint due;
};

struct ThreadQueue {
    explicit ThreadQueue(DWORD id) : thread_id(id), wake_fd(MakeEventFd()) {}

    // Signals the owner thread if it is waiting; one eventfd write per wake-up.
    void WakeLocked() {
        if (waiting) {
            waiting = false;
            SignalEventFd(wake_fd.get());
        }
    }

    const DWORD thread_id;
    const UniqueFd wake_fd;
    // What GetWindowThreadProcessId reports for the thread's windows: this process, unless the
    // thread stands for another one (ywin32_SetThreadProcessId).
    DWORD process_id = 0;
    bool alive = true;
    bool waiting = false;
    MessageRing posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    std::vector<Timer> timers;
    // QS_ bits of input that arrived since the thread last looked at its queue.
    UINT changed_bits = 0;
    TimePoint last_check{};
};

// The calling thread's queue, created on first use. Must be called without the user lock.
const std::shared_ptr<ThreadQueue>& CurrentQueue();

}  // namespace ywin32
