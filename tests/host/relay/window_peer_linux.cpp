// On Linux a peer is a thread of the test process that stands for a process of its own.
#include <atomic>

#include "peer_windows.h"
#include "support/loop_thread.h"
#include "win32/linux_process.h"
#include "window_peer.h"

namespace relay_test {

namespace {

std::atomic<DWORD> g_lastProcessId{0x40000000};

}  // namespace

struct WindowPeer::Place {
    support::LoopThread thread;
};

WindowPeer::WindowPeer() : m_place(std::make_unique<Place>()), m_processId(++g_lastProcessId) {
    const DWORD processId = m_processId;
    m_control = m_place->thread.Run([processId] {
        ywin32_SetThreadProcessId(processId);
        return CreatePeerControlWindow();
    });
}

// The thread's end takes its windows with it.
WindowPeer::~WindowPeer() = default;

}  // namespace relay_test
