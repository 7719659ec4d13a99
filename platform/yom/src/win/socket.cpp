/*
 * Provides non-blocking TCP sockets on the loopback address, each with an event that the system
 * signals on network activity. OpenEndpoint listens on a port that the system picks, ConnectToPort
 * reaches it by that number, and Accept wraps an incoming connection. Send and Receive share one
 * convention: a positive count is progress, 0 means try again after the event, and -1 means that
 * the connection is over. A Socket owns its native socket and event, and a move hands over both.
 */
#include "socket.h"

// Winsock comes before the other Windows headers.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <bcrypt.h>

#include <mutex>
#include <string>
#include <utility>

#include "yom/error.h"

namespace yom::detail {
namespace {

constexpr NativeSocket kInvalid = static_cast<NativeSocket>(INVALID_SOCKET);

void StartWinsock() {
    static std::once_flag once;
    // If the start fails, the exception leaves the flag unset and the next call tries again.
    std::call_once(once, [] {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
            throw Error(ErrorKind::Transport, "cannot start Winsock");
        }
    });
}

// A TCP socket that processes started by this one do not inherit.
SOCKET NewSocket() {
    SOCKET made = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (made != INVALID_SOCKET) {
        SetHandleInformation(reinterpret_cast<HANDLE>(made), HANDLE_FLAG_INHERIT, 0);
    }
    return made;
}

sockaddr_in Loopback(unsigned short port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

}  // namespace

Socket::Socket() noexcept : m_native(kInvalid), m_event(nullptr) {}

// Takes ownership of native at once: on failure it closes the socket itself before throwing, so
// the caller must not close it again.
Socket::Socket(NativeSocket native, bool listening) : m_native(native), m_event(nullptr) {
    m_event = WSACreateEvent();
    long events = listening ? FD_ACCEPT : (FD_READ | FD_WRITE | FD_CLOSE);
    // WSAEventSelect also switches the socket to non-blocking mode, on which Send, Receive and
    // Accept rely.
    if (m_event == WSA_INVALID_EVENT ||
        WSAEventSelect(static_cast<SOCKET>(native), m_event, events) != 0) {
        Close();
        throw Error(ErrorKind::Transport, "cannot watch a socket");
    }
    if (!listening) {
        BOOL noDelay = TRUE;
        // Sends small frames at once instead of holding them back to be merged. The result is
        // ignored, since only the delay depends on it.
        setsockopt(static_cast<SOCKET>(native), IPPROTO_TCP, TCP_NODELAY,
                   reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
    }
}

Socket::Socket(Socket&& other) noexcept
    : m_native(std::exchange(other.m_native, kInvalid)),
      m_event(std::exchange(other.m_event, nullptr)) {}

Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        // Releases what this socket held before it takes over the other's. Without the test for
        // self-assignment this would close the very socket being moved.
        Close();
        m_native = std::exchange(other.m_native, kInvalid);
        m_event = std::exchange(other.m_event, nullptr);
    }
    return *this;
}

Socket::~Socket() {
    Close();
}

bool Socket::Valid() const noexcept {
    return m_native != kInvalid;
}

long Socket::Send(const void* data, std::size_t size) noexcept {
    // Winsock takes the size as an int, so one call offers at most 1 GiB: of 3 GiB the caller gets
    // a count of 1 GiB or less and must send the rest itself.
    int chunk = size > 0x40000000u ? 0x40000000 : static_cast<int>(size);
    int sent = ::send(static_cast<SOCKET>(m_native), static_cast<const char*>(data), chunk, 0);
    if (sent >= 0) {
        return sent;
    }
    return WSAGetLastError() == WSAEWOULDBLOCK ? 0 : -1;
}

long Socket::Receive(void* data, std::size_t size) noexcept {
    int chunk = size > 0x40000000u ? 0x40000000 : static_cast<int>(size);
    int received = ::recv(static_cast<SOCKET>(m_native), static_cast<char*>(data), chunk, 0);
    if (received > 0) {
        return received;
    }
    // The peer closed its sending side. It becomes -1 because 0 already means that nothing has
    // come yet. A recv for no bytes also returns 0, so size must not be 0.
    if (received == 0) {
        return -1;
    }
    return WSAGetLastError() == WSAEWOULDBLOCK ? 0 : -1;
}

// The extra argument is ignored here: shared memory is handed over as a number in the data
// (shared_mapping.cpp).
long Socket::Send(const void* data, std::size_t size, std::intptr_t) noexcept {
    return Send(data, size);
}

long Socket::Receive(void* data, std::size_t size, std::intptr_t&) noexcept {
    return Receive(data, size);
}

void Socket::Disconnect() noexcept {
    if (m_native != kInvalid) {
        // Sending side only: shutting down receipt with input unread would reset the connection
        // and lose what is still on its way to the peer.
        ::shutdown(static_cast<SOCKET>(m_native), SD_SEND);
        if (m_event != nullptr) {
            // Wakes a thread that waits for this socket, so that it notices the change.
            WSASetEvent(m_event);
        }
    }
}

void Socket::PassOnReadiness() const noexcept {
    if (m_event != nullptr) {
        WSASetEvent(m_event);
    }
}

// Can be called repeatedly, as both members are reset once released; the destructor relies on this
// after an explicit Close.
void Socket::Close() noexcept {
    if (m_native != kInvalid) {
        closesocket(static_cast<SOCKET>(m_native));
        m_native = kInvalid;
    }
    if (m_event != nullptr) {
        WSACloseEvent(m_event);
        m_event = nullptr;
    }
}

Endpoint OpenEndpoint() {
    StartWinsock();
    SOCKET listener = NewSocket();
    if (listener == INVALID_SOCKET) {
        throw Error(ErrorKind::Transport, "cannot create the endpoint socket");
    }
    BOOL exclusive = TRUE;
    // Keeps other sockets from binding the same port; it takes effect only when set before bind.
    setsockopt(listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
               sizeof(exclusive));
    sockaddr_in address = Loopback(0);
    int length = sizeof(address);
    // Binding to port 0 lets the system choose, and getsockname then puts the chosen port into
    // address.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener, 16) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        closesocket(listener);
        throw Error(ErrorKind::Transport, "cannot listen on the endpoint");
    }
    Endpoint endpoint;
    endpoint.listener = Socket(static_cast<NativeSocket>(listener), true);
    endpoint.port = std::to_string(ntohs(address.sin_port));
    return endpoint;
}

void CloseEndpoint(Endpoint& endpoint) noexcept {
    endpoint.listener.Close();
    endpoint = Endpoint();
}

Socket Accept(Socket& listener) {
    SOCKET accepted = ::accept(static_cast<SOCKET>(listener.Native()), nullptr, nullptr);
    // No connection is waiting, or the accept failed: the caller gets a socket whose Valid is
    // false.
    if (accepted == INVALID_SOCKET) {
        return Socket();
    }
    // An accepted socket inherits the listener's event selection; give it its own.
    WSAEventSelect(accepted, nullptr, 0);
    SetHandleInformation(reinterpret_cast<HANDLE>(accepted), HANDLE_FLAG_INHERIT, 0);
    return Socket(static_cast<NativeSocket>(accepted), false);
}

bool PeerIsSameUser(const Socket&) noexcept {
    return true;
}

// Loopback TCP names no process (wine's connection table names no owner): a proof pipe does
// (process_proof.h).
std::uint32_t PeerProcess(const Socket&) noexcept {
    return 0;
}

Socket ConnectToPort(const std::string& port) {
    StartWinsock();
    unsigned long number = 0;
    try {
        std::size_t used = 0;
        number = std::stoul(port, &used);
        // stoul stops at the first character that is no digit, so "80x" gives 80 with used at 2 of
        // 3 and is refused, as are "0" and "65536".
        if (used != port.size() || number == 0 || number > 65535) {
            throw Error(ErrorKind::Transport, "bad port " + port);
        }
    } catch (const std::logic_error&) {
        throw Error(ErrorKind::Transport, "bad port " + port);
    }
    SOCKET connection = NewSocket();
    if (connection == INVALID_SOCKET) {
        throw Error(ErrorKind::Transport, "cannot create a socket");
    }
    sockaddr_in address = Loopback(static_cast<unsigned short>(number));
    // The socket still blocks here, so the connection is made or refused when connect returns; it
    // becomes non-blocking only when wrapped below.
    if (::connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        closesocket(connection);
        throw Error(ErrorKind::Transport, "cannot connect to the exchange at " + port);
    }
    return Socket(static_cast<NativeSocket>(connection), false);
}

void FillRandom(std::uint8_t* data, std::size_t size) {
    // The flag for the system's preferred generator is what permits the null algorithm handle; a
    // status other than 0 is a failure.
    if (BCryptGenRandom(nullptr, data, static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG) !=
        0) {
        throw Error(ErrorKind::Transport, "no secure random source");
    }
}

}  // namespace yom::detail
