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
constexpr std::size_t kNameBytes = 16;
constexpr std::size_t kTokenBytes = 32;
constexpr DWORD kBufferSize = 4096;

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

// The pipe goes from waiting for its client to reading what the client writes until it closes
// its end; each step's I/O may stay pending from one look to the next.
struct ProofPipe::State {
    enum class Stage { Connecting, Reading, Decided };

    HANDLE pipe = INVALID_HANDLE_VALUE;
    HANDLE event = nullptr;
    OVERLAPPED io{};
    bool pending = false;  // io is in use by the system
    Stage stage = Stage::Connecting;
    Answer answer = Answer::Pending;
    ULONG client = 0;
    std::string name;
    std::string token;
    std::string received;
    char buffer[128] = {};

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

    // Cancels an operation still pending and waits until the system has let io go. The thread
    // that gives the proof up may not be the one that started the operation.
    void Settle() noexcept {
        if (pending) {
            DWORD ignored = 0;
            CancelIoEx(pipe, &io);
            GetOverlappedResult(pipe, &io, &ignored, TRUE);
            pending = false;
        }
    }

    // Waits for the pending operation until the deadline; false while it is still pending.
    bool Await(ULONGLONG deadline) noexcept {
        if (!pending) {
            return true;
        }
        const ULONGLONG now = GetTickCount64();
        const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
        if (WaitForSingleObject(event, left) != WAIT_OBJECT_0) {
            return false;
        }
        pending = false;
        return true;
    }

    Answer Decide(Answer decided) noexcept {
        Settle();
        stage = Stage::Decided;
        answer = decided;
        return answer;
    }

    Answer Connect(ULONGLONG deadline) {
        DWORD ignored = 0;
        if (pending) {
            if (!Await(deadline)) {
                return Answer::Pending;
            }
            if (!GetOverlappedResult(pipe, &io, &ignored, FALSE)) {
                return Decide(Answer::False);
            }
        }
        if (!GetNamedPipeClientProcessId(pipe, &client)) {
            return Decide(Answer::False);
        }
        stage = Stage::Reading;
        return Read(deadline);
    }

    // What the client writes until it closes its end: exactly the token, or the answer is False.
    Answer Read(ULONGLONG deadline) {
        for (;;) {
            DWORD got = 0;
            if (pending) {
                if (!Await(deadline)) {
                    return Answer::Pending;
                }
                if (!GetOverlappedResult(pipe, &io, &got, FALSE)) {
                    return Finished(GetLastError());
                }
            } else {
                ResetEvent(event);
                io = OVERLAPPED{};
                io.hEvent = event;
                if (!ReadFile(pipe, buffer, sizeof(buffer), &got, &io)) {
                    const DWORD error = GetLastError();
                    if (error != ERROR_IO_PENDING) {
                        return Finished(error);
                    }
                    pending = true;
                    continue;
                }
            }
            if (got == 0) {
                return Decide(Answer::False);
            }
            received.append(buffer, got);
            if (received.size() > token.size()) {
                return Decide(Answer::False);
            }
        }
    }

    // The read ended with error: the client's close (the whole answer is in) or a failure.
    Answer Finished(DWORD error) noexcept {
        const bool proven = error == ERROR_BROKEN_PIPE && SameText(received, token);
        return Decide(proven ? Answer::Proven : Answer::False);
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

ProofPipe::Answer ProofPipe::Look(int waitMs) {
    State& state = *m_state;
    if (!IsOpen()) {
        return Answer::False;
    }
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(waitMs < 0 ? 0 : waitMs);
    switch (state.stage) {
        case State::Stage::Connecting:
            return state.Connect(deadline);
        case State::Stage::Reading:
            return state.Read(deadline);
        case State::Stage::Decided:
            break;
    }
    return state.answer;
}

std::uint32_t ProofPipe::Writer() const noexcept {
    return m_state->answer == Answer::Proven ? static_cast<std::uint32_t>(m_state->client) : 0;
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
