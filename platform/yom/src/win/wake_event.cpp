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
    SetEvent(m_handle);
}

void WakeEvent::Consume() noexcept {
    ResetEvent(m_handle);
}

}  // namespace yom::detail
