#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace yom::detail {

#if defined(_WIN32)
using NativeSocket = std::uintptr_t;
#else
using NativeSocket = int;
#endif

// A non-blocking stream socket, closed on destruction. On Windows it owns the event that
// WSAEventSelect signals for it.
class Socket {
  public:
    Socket() noexcept;
    // Takes a connected or listening socket and makes it non-blocking.
    Socket(NativeSocket native, bool listening);
    Socket(Socket&& other) noexcept;
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket();

    bool Valid() const noexcept;
    NativeSocket Native() const noexcept { return m_native; }
    void* Event() const noexcept { return m_event; }

    // Bytes sent or received; 0 when the call would block; -1 when the peer is gone or failed.
    long Send(const void* data, std::size_t size) noexcept;
    long Receive(void* data, std::size_t size) noexcept;
    // The same, with a descriptor that travels with the bytes (Linux; elsewhere handles travel
    // as values in the frames and these are Send and Receive): attached is sent with the first
    // byte; received takes one that came (closing any more) and stays as it was otherwise.
    long Send(const void* data, std::size_t size, std::intptr_t attached) noexcept;
    long Receive(void* data, std::size_t size, std::intptr_t& received) noexcept;
    // Stops traffic both ways without closing, so that waiting threads see the end.
    void Disconnect() noexcept;
    // Hands back readiness that a waiter took but leaves to another (the holder of the claim):
    // on Windows the wait took the socket's event; elsewhere readiness stays until data is read.
    void PassOnReadiness() const noexcept;
    void Close() noexcept;

  private:
    NativeSocket m_native;
    void* m_event;
};

// The main exchange's listening endpoint: a Unix-domain socket in a private directory (Linux), a
// loopback TCP port (Windows). port is the text that peers connect to.
struct Endpoint {
    Socket listener;
    std::string port;
    std::string socketPath;
    std::string directory;
};

// Opens a new endpoint; throws yom::Error (Transport) when it cannot.
Endpoint OpenEndpoint();
// Removes what the endpoint left in the file system and closes it.
void CloseEndpoint(Endpoint& endpoint) noexcept;
// A pending connection, or an invalid socket when there is none.
Socket Accept(Socket& listener);
// True when the process at the other end runs as this process's user (always on Windows,
// where the admission secret alone decides).
bool PeerIsSameUser(const Socket& socket) noexcept;
// The id of the process at the other end of a connected socket, as the system names it (Linux:
// SO_PEERCRED); 0 where the socket does not name it (Windows' loopback TCP).
std::uint32_t PeerProcess(const Socket& socket) noexcept;
// Connects to an endpoint's port text; throws yom::Error (Transport) when it cannot.
Socket ConnectToPort(const std::string& port);

// Fills size bytes from the system's secure random source; throws yom::Error when it cannot.
void FillRandom(std::uint8_t* data, std::size_t size);

}  // namespace yom::detail
