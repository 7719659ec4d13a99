/*
 * Wakes a waiting thread through an eventfd whose counter makes the descriptor readable after
 * Signal and is reset by Consume, with a flag kept beside it.
 */
#include "wake_event.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

#include "yom/error.h"

namespace yom::detail {

WakeEvent::WakeEvent() : m_handle(nullptr), m_descriptor(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (m_descriptor < 0) {
        throw Error(ErrorKind::Transport, "cannot create a wake event");
    }
}

WakeEvent::~WakeEvent() {
    close(m_descriptor);
}

void WakeEvent::Signal() noexcept {
    m_signalled.store(true, std::memory_order_release);
    std::uint64_t one = 1;
    // If the counter is full the write fails, but the descriptor is readable then anyway.
    ssize_t written = write(m_descriptor, &one, sizeof(one));
    static_cast<void>(written);
}

void WakeEvent::Consume() noexcept {
    m_signalled.store(false, std::memory_order_release);
    std::uint64_t count = 0;
    // One read clears any number of signals, and non-blocking mode makes it return at once when
    // there are none.
    ssize_t got = read(m_descriptor, &count, sizeof(count));
    static_cast<void>(got);
}

}  // namespace yom::detail
