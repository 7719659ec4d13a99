/*
 * Makes or adopts a section of shared memory and keeps it mapped for reading and writing while the
 * object lives. The creating side calls ShareWith, which duplicates the section's handle into the
 * peer's process and returns the duplicate as a number; the peer constructs its own mapping from
 * that number. Each side then holds its own handle and view, which the destructor releases.
 */
#include "shared_mapping.h"

#include <windows.h>

#include "yom/error.h"

namespace yom::detail {

SharedMapping::SharedMapping(std::size_t size) : m_data(nullptr), m_size(size), m_handle(0) {
    // Unnamed and not inheritable: only a duplicated handle reaches it.
    HANDLE section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        static_cast<DWORD>(size), nullptr);
    if (section == nullptr) {
        throw Error(ErrorKind::Transport, "cannot create shared memory");
    }
    m_data = static_cast<std::uint8_t*>(
        MapViewOfFile(section, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, size));
    if (m_data == nullptr) {
        // The destructor does not run for a constructor that throws, so the section is closed
        // here.
        CloseHandle(section);
        throw Error(ErrorKind::Transport, "cannot map the shared memory");
    }
    m_handle = reinterpret_cast<std::intptr_t>(section);
}

// A section cannot shrink, and a view of more than it holds fails.
SharedMapping::SharedMapping(std::intptr_t, std::uint32_t offered, std::size_t size)
    : m_data(nullptr), m_size(size), m_handle(0) {
    // The number is already a handle of this process, because the sender duplicated it into this
    // one.
    auto section = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(offered));
    if (section == nullptr) {
        throw Error(ErrorKind::Transport, "no shared memory came with the offer");
    }
    m_data = static_cast<std::uint8_t*>(
        MapViewOfFile(section, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, size));
    if (m_data == nullptr) {
        throw Error(ErrorKind::Transport, "the offered shared memory is not usable");
    }
    m_handle = reinterpret_cast<std::intptr_t>(section);
}

SharedMapping::~SharedMapping() {
    UnmapViewOfFile(m_data);
    CloseHandle(reinterpret_cast<HANDLE>(m_handle));
}

std::uint32_t SharedMapping::ShareWith(std::uint32_t peerProcess, std::intptr_t& attached) {
    // Nothing has to travel beside the number on Windows.
    attached = -1;
    HANDLE process = OpenProcess(PROCESS_DUP_HANDLE, FALSE, peerProcess);
    if (process == nullptr) {
        throw Error(ErrorKind::Transport, "cannot reach the peer process");
    }
    HANDLE copy = nullptr;
    BOOL duplicated = DuplicateHandle(GetCurrentProcess(), reinterpret_cast<HANDLE>(m_handle),
                                      process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS);
    CloseHandle(process);
    if (!duplicated) {
        throw Error(ErrorKind::Transport, "cannot hand the shared memory over");
    }
    // Windows handles have only 32 significant bits, even in 64-bit processes, so nothing is lost.
    // The value has a meaning only in the peer's process.
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(copy));
}

void DiscardReceived(std::intptr_t) noexcept {}

std::uint32_t CurrentProcessId() noexcept {
    return static_cast<std::uint32_t>(GetCurrentProcessId());
}

}  // namespace yom::detail
