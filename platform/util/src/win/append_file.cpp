#include "yu/append_file.h"

#include <windows.h>

#include "wide_text.h"

namespace yu {
namespace {

HANDLE Native(std::intptr_t native) {
    return reinterpret_cast<HANDLE>(native);
}

// Writes all of data at the file's present end.
bool WriteAtEnd(HANDLE file, const char* data, std::size_t size) {
    LARGE_INTEGER none{};
    if (!SetFilePointerEx(file, none, nullptr, FILE_END)) {
        return false;
    }
    while (size > 0) {
        const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0) {
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

}  // namespace

// Shared for reading and writing, as the C runtime's files are: not for deleting, so that a file
// removed while it is open does not stay behind under its name until its last handle goes.
AppendFile::AppendFile(const std::string& path)
    : m_native(reinterpret_cast<std::intptr_t>(CreateFileW(
          yp::detail::ToWide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
          nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr))) {}

AppendFile::~AppendFile() {
    if (IsOpen()) {
        CloseHandle(Native(m_native));
    }
}

bool AppendFile::IsOpen() const noexcept {
    return Native(m_native) != INVALID_HANDLE_VALUE && Native(m_native) != nullptr;
}

// Another process may move the end between a seek and a write, and under wine an append-only
// handle does not keep the two together either: a lock on the whole file does.
bool AppendFile::Append(const std::string& text) noexcept {
    if (!IsOpen()) {
        return false;
    }
    OVERLAPPED whole{};
    if (!LockFileEx(Native(m_native), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
        return false;
    }
    const bool written = WriteAtEnd(Native(m_native), text.data(), text.size());
    UnlockFileEx(Native(m_native), 0, MAXDWORD, MAXDWORD, &whole);
    return written;
}

}  // namespace yu
