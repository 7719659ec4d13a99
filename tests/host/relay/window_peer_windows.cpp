// On Windows a peer is a process of its own: relay_peer from the test installation.
#include <fstream>
#include <stdexcept>
#include <string>

#include "peer_windows.h"
#include "support/test_installation.h"
#include "window_peer.h"
#include "yp/process.h"

namespace relay_test {

namespace {

constexpr DWORD kStartTimeoutMs = 30000;

// The control window's handle, once the peer has written it.
HWND ReadControlWindow(const std::string& path) {
    // The file may not exist yet or may be half written, so each round opens it anew.
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kStartTimeoutMs) {
        std::ifstream file(path);
        std::string line;
        // Without the closing newline getline stops at the end of the file and sets eof, so a
        // partly written 6553 of 65530 is not taken for a handle.
        if (std::getline(file, line) && !file.eof()) {
            return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::stoull(line)));
        }
        Sleep(20);
    }
    return nullptr;
}

}  // namespace

// Members are destroyed in reverse order, so the process object goes before the file it was given.
struct WindowPeer::Place {
    support::TemporaryFile handleFile{"relay_peer", ".txt"};
    yp::Process process;
};

WindowPeer::WindowPeer() : m_place(std::make_unique<Place>()) {
    const std::string executable = support::InstallationFolder() + "/relay_peer.exe";
    if (!m_place->process.Run(executable, {m_place->handleFile.Path()}, nullptr, false, false,
                              false)) {
        throw std::runtime_error("relay_peer did not start");
    }
    m_processId = m_place->process.GetProcId();
    m_control = ReadControlWindow(m_place->handleFile.Path());
    if (m_control == nullptr) {
        throw std::runtime_error("relay_peer gave no control window");
    }
}

WindowPeer::~WindowPeer() {
    // Posted, not sent, so a hung peer cannot block the destructor; after five seconds without an
    // exit it is killed.
    PostMessageA(m_control, kQuit, 0, 0);
    if (!m_place->process.WaitForExit(5000)) {
        m_place->process.Kill();
    }
}

}  // namespace relay_test
