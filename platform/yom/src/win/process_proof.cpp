// Proof pipes: the main exchange names a peer's process by the client of a pipe that the peer
// wrote a token into (process_proof.h).
#include "process_proof.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "socket.h"
#include "wire.h"
#include "yom/error.h"

namespace yom::detail {
namespace {

constexpr char kPrefix[] = "\\\\.\\pipe\\yom-proof-";
constexpr std::size_t kPrefixLength = sizeof(kPrefix) - 1;
// Random bytes, each written as two hex digits: the name ends in 32 digits and the token has 64.
constexpr std::size_t kNameBytes = 16;
constexpr std::size_t kTokenBytes = 32;
constexpr DWORD kBufferSize = 4096;
// How long the peer's token may take to come through, from the request on.
constexpr ULONGLONG kProofWaitMs = 2000;

std::string RandomHex(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    FillRandom(bytes.data(), bytes.size());
    return wire::HexText(bytes.data(), bytes.size());
}

bool IsHex(const char* text, std::size_t size) {
    return std::all_of(text, text + size, [](char c) { return wire::HexDigit(c) >= 0; });
}

bool SameText(const std::string& a, const std::string& b) noexcept {
    return a.size() == b.size() &&
           wire::SameBytes(reinterpret_cast<const std::uint8_t*>(a.data()),
                           reinterpret_cast<const std::uint8_t*>(b.data()), a.size());
}

}  // namespace

// What the overlapped operations need while they run. The system may write to io as long as
// pending is true, so the state must stay where it is until Settle or Await has ended the
// operation.
struct ProofPipe::State {
    HANDLE pipe = INVALID_HANDLE_VALUE;
    HANDLE event = nullptr;
    OVERLAPPED io{};
    bool pending = false;  // io is in use by the system
    ULONGLONG deadline = 0;
    std::string name;
    std::string token;

    ~State() {
        // Must come before the handles are closed and io is freed, since the system may still be
        // using them.
        Settle();
        if (pipe != INVALID_HANDLE_VALUE) {
            CloseHandle(pipe);
        }
        if (event != nullptr) {
            CloseHandle(event);
        }
    }

    // Cancels an operation still pending and waits until the system has let io go.
    void Settle() noexcept {
        if (pending) {
            DWORD ignored = 0;
            CancelIo(pipe);
            GetOverlappedResult(pipe, &io, &ignored, TRUE);
            pending = false;
        }
    }

    // Waits for the pending operation until the deadline; false, with it cancelled, after it.
    bool Await() noexcept {
        // The deadline is shared by the connection and all reads, so a slow client cannot gain
        // time by sending in pieces. With the deadline at 5000 and now at 4400 the wait is 600 ms;
        // once it has passed, the wait is 0 and not a wrapped unsigned difference.
        const ULONGLONG now = GetTickCount64();
        const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
        if (WaitForSingleObject(event, left) != WAIT_OBJECT_0) {
            Settle();
            return false;
        }
        pending = false;
        return true;
    }

    // Without a pending operation the client was already there when the constructor asked;
    // otherwise the connection gets until the deadline. It says nothing about a pipe that failed
    // to open, so Writer checks IsOpen first.
    bool Connected() noexcept {
        DWORD ignored = 0;
        return !pending || (Await() && GetOverlappedResult(pipe, &io, &ignored, FALSE) != FALSE);
    }

    // What the client wrote until it closed its end: false when that is more than limit bytes
    // or the client keeps its end open.
    bool ReadToEnd(std::string& out, std::size_t limit) {
        char buffer[128];
        for (;;) {
            ResetEvent(event);
            io = OVERLAPPED{};
            io.hEvent = event;
            DWORD got = 0;
            if (!ReadFile(pipe, buffer, sizeof(buffer), &got, &io)) {
                const DWORD error = GetLastError();
                // The normal end: the client closed its handle and everything that it wrote has
                // been read.
                if (error == ERROR_BROKEN_PIPE) {
                    return true;
                }
                if (error != ERROR_IO_PENDING) {
                    return false;
                }
                pending = true;
                if (!Await()) {
                    return false;
                }
                if (!GetOverlappedResult(pipe, &io, &got, FALSE)) {
                    return GetLastError() == ERROR_BROKEN_PIPE;
                }
            }
            // An empty write by the client, which counts as a failure.
            if (got == 0) {
                return false;
            }
            out.append(buffer, got);
            // Checked after each piece, so out never grows far: with a limit of 64 and a buffer of
            // 128 it holds at most 192 bytes.
            if (out.size() > limit) {
                return false;
            }
        }
    }
};

// A failure to get random bytes, the event or the pipe is not thrown from here: it leaves the pipe
// handle invalid, which IsOpen reports.
ProofPipe::ProofPipe() : m_state(new State()) {
    State& state = *m_state;
    try {
        state.name = kPrefix + RandomHex(kNameBytes);
        state.token = RandomHex(kTokenBytes);
    } catch (const Error&) {
        return;
    }
    state.event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (state.event == nullptr) {
        return;
    }
    // FILE_FLAG_FIRST_PIPE_INSTANCE makes the call fail if a pipe of this name already exists, and
    // the single instance admits one client at a time, from this machine only.
    state.pipe = CreateNamedPipeA(
        state.name.c_str(),
        PIPE_ACCESS_INBOUND | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0,
        kBufferSize, 0, nullptr);
    if (state.pipe == INVALID_HANDLE_VALUE) {
        return;
    }
    state.io.hEvent = state.event;
    // An overlapped connect normally returns zero. ERROR_IO_PENDING means that no client has come
    // yet; ERROR_PIPE_CONNECTED means that one came between the pipe's creation and this call, so
    // nothing is pending.
    if (ConnectNamedPipe(state.pipe, &state.io)) {
        return;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_IO_PENDING) {
        state.pending = true;
    } else if (error != ERROR_PIPE_CONNECTED) {
        CloseHandle(state.pipe);
        state.pipe = INVALID_HANDLE_VALUE;
    }
}

ProofPipe::~ProofPipe() = default;

bool ProofPipe::IsOpen() const noexcept {
    return m_state->pipe != INVALID_HANDLE_VALUE;
}

const std::string& ProofPipe::Name() const noexcept {
    return m_state->name;
}

const std::string& ProofPipe::Token() const noexcept {
    return m_state->token;
}

// Returns the client's process id, or 0 unless that client connected, wrote exactly the token and
// closed its end in time. The time starts with this call, not with the pipe's creation.
std::uint32_t ProofPipe::Writer() {
    State& state = *m_state;
    state.deadline = GetTickCount64() + kProofWaitMs;
    ULONG client = 0;
    std::string received;
    if (!IsOpen() || !state.Connected() || !GetNamedPipeClientProcessId(state.pipe, &client) ||
        !state.ReadToEnd(received, state.token.size()) || !SameText(received, state.token)) {
        return 0;
    }
    return static_cast<std::uint32_t>(client);
}

bool WriteProof(const std::string& name, const std::string& token) {
    // The name must be the prefix and 32 hex digits, 19 + 32 = 51 characters, so a name that leads
    // to another file or pipe is never opened.
    if (name.size() != kPrefixLength + 2 * kNameBytes ||
        name.compare(0, kPrefixLength, kPrefix) != 0 ||
        !IsHex(name.data() + kPrefixLength, 2 * kNameBytes) || token.size() != 2 * kTokenBytes ||
        !IsHex(token.data(), token.size())) {
        return false;
    }
    // Identification only: the pipe's server may learn who wrote, not act as this process.
    HANDLE pipe = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const bool wrote = WriteFile(pipe, token.data(), static_cast<DWORD>(token.size()), &written,
                                 nullptr) != FALSE &&
                       written == token.size();
    // Closing is part of the exchange: ReadToEnd on the other side succeeds only once the writer's
    // end is closed.
    CloseHandle(pipe);
    return wrote;
}

}  // namespace yom::detail
