/*
 * Pairs a manual-reset event, on which a thread can block, with an atomic flag that can be read
 * without a system call; Signal sets both and Consume clears both.
 */
#include "wake_event.h"

#include <windows.h>

#include "yom/error.h"

namespace yom::detail {

WakeEvent::WakeEvent() : m_handle(CreateEventA(nullptr, TRUE, FALSE, nullptr)), m_descriptor(-1) {
    if (m_handle == nullptr) {
        throw Error(ErrorKind::Transport, "cannot create a wake event");
    }
}

WakeEvent::~WakeEvent() {
    CloseHandle(m_handle);
}

void WakeEvent::Signal() noexcept {
    m_signalled.store(true, std::memory_order_release);
    SetEvent(m_handle);
}

void WakeEvent::Consume() noexcept {
    m_signalled.store(false, std::memory_order_release);
    ResetEvent(m_handle);
}

}  // namespace yom::detail
