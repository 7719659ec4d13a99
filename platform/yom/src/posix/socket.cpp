/*
 * Carries the traffic between exchanges over Unix-domain stream sockets. OpenEndpoint listens on a
 * socket file in a fresh directory, and the path of that file is the port that ConnectToPort
 * takes. Sockets from either side are non-blocking: Send and Receive return the bytes moved, 0
 * when the call would block and -1 when the connection has ended or failed. A descriptor can
 * travel along with the bytes, and CloseEndpoint removes the file and the directory.
 */
#include "socket.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "yom/error.h"

namespace yom::detail {
namespace {

void MakeNonBlocking(int fd) {
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
        throw Error(ErrorKind::Transport, "cannot make a socket non-blocking");
    }
}

std::string PrivateDirectoryBase() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // sun_path holds 108 bytes on Linux. A base of at most 59 characters plus the 20 of
    // "/yom-XXXXXX/exchange" makes 79, which fits.
    if (runtime != nullptr && runtime[0] == '/' && std::strlen(runtime) < 60) {
        struct stat info {};
        // The directory is taken only if it belongs to this user; otherwise /tmp serves, where
        // mkdtemp still creates a directory open to its owner alone.
        if (stat(runtime, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid()) {
            return runtime;
        }
    }
    return "/tmp";
}

sockaddr_un AddressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The terminating null must fit as well, so a path that fills sun_path exactly is refused.
    if (path.empty() || path.size() >= sizeof(address.sun_path)) {
        throw Error(ErrorKind::Transport, "bad endpoint path");
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

// Keeps the first descriptor of a message's control data in received and closes the others.
void TakeDescriptors(msghdr& message, std::intptr_t& received) {
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) {
            continue;
        }
        // cmsg_len includes the header. On a 64-bit system, two descriptors give 24 - 16 = 8
        // bytes, hence a count of 2.
        std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int descriptor;
            std::memcpy(&descriptor, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
            // The caller must start with a negative received; with a descriptor already in it,
            // each new one is closed.
            if (received < 0) {
                received = descriptor;
            } else {
                ::close(descriptor);
            }
        }
    }
}

}  // namespace

Socket::Socket() noexcept : m_native(-1), m_event(nullptr) {}

Socket::Socket(NativeSocket native, bool) : m_native(native), m_event(nullptr) {
    MakeNonBlocking(native);
}

// The source is left at -1, so its destructor does not close the descriptor that moved here.
Socket::Socket(Socket&& other) noexcept
    : m_native(std::exchange(other.m_native, -1)), m_event(nullptr) {}

Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        Close();
        m_native = std::exchange(other.m_native, -1);
    }
    return *this;
}

Socket::~Socket() {
    Close();
}

bool Socket::Valid() const noexcept {
    return m_native >= 0;
}

long Socket::Send(const void* data, std::size_t size) noexcept {
    for (;;) {
        // With MSG_NOSIGNAL, a peer that has gone gives an error here instead of a SIGPIPE, which
        // would end the process by default.
        ssize_t sent = ::send(m_native, data, size, MSG_NOSIGNAL);
        if (sent >= 0) {
            return static_cast<long>(sent);
        }
        if (errno == EINTR) {
            continue;
        }
        // A full send buffer is no failure: the caller keeps its bytes and tries again once the
        // socket is writable.
        return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
    }
}

long Socket::Receive(void* data, std::size_t size) noexcept {
    for (;;) {
        ssize_t received = ::recv(m_native, data, size, 0);
        if (received > 0) {
            return static_cast<long>(received);
        }
        // recv gives 0 at the end of the stream, reported as -1 because 0 already means "nothing
        // yet". A call with size 0 would look the same, so size must not be 0.
        if (received == 0) {
            return -1;
        }
        if (errno == EINTR) {
            continue;
        }
        return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
    }
}

// The peer gets its own duplicate of the descriptor, and the caller keeps this one. The descriptor
// leaves with the first bytes accepted, so after a partial send the rest must go without it. A
// stream socket needs at least one byte of data to carry it.
long Socket::Send(const void* data, std::size_t size, std::intptr_t attached) noexcept {
    if (attached < 0) {
        return Send(data, size);
    }
    iovec bytes{const_cast<void*>(data), size};
    // The buffer is read and written as a cmsghdr, so it needs the alignment of one.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &bytes;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    int descriptor = static_cast<int>(attached);
    std::memcpy(CMSG_DATA(header), &descriptor, sizeof(descriptor));
    for (;;) {
        ssize_t sent = ::sendmsg(m_native, &message, MSG_NOSIGNAL);
        if (sent >= 0) {
            return static_cast<long>(sent);
        }
        if (errno != EINTR) {
            return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
        }
    }
}

long Socket::Receive(void* data, std::size_t size, std::intptr_t& received) noexcept {
    iovec bytes{data, size};
    // Has room for more descriptors than the one that is kept; TakeDescriptors closes the extra
    // ones.
    alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))];
    for (;;) {
        // recvmsg writes the lengths it used back into the header, so each attempt starts from a
        // new one.
        msghdr message{};
        message.msg_iov = &bytes;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof(control);
        // MSG_CMSG_CLOEXEC keeps a received descriptor from passing to programs that this process
        // starts.
        ssize_t got = ::recvmsg(m_native, &message, MSG_CMSG_CLOEXEC);
        if (got > 0) {
            TakeDescriptors(message, received);
            return static_cast<long>(got);
        }
        if (got == 0) {
            return -1;
        }
        if (errno != EINTR) {
            return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
        }
    }
}

// Ends the traffic both ways but keeps the descriptor, so its number cannot be reused until Close.
void Socket::Disconnect() noexcept {
    if (m_native >= 0) {
        ::shutdown(m_native, SHUT_RDWR);
    }
}

void Socket::PassOnReadiness() const noexcept {}

void Socket::Close() noexcept {
    if (m_native >= 0) {
        ::close(m_native);
        // Makes a second Close do nothing, rather than close a descriptor that has since been
        // given the same number.
        m_native = -1;
    }
}

Endpoint OpenEndpoint() {
    Endpoint endpoint;
    std::string pattern = PrivateDirectoryBase() + "/yom-XXXXXX";
    // mkdtemp replaces the X characters in place, so pattern holds the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw Error(ErrorKind::Transport, "cannot create the endpoint directory");
    }
    endpoint.directory = pattern;
    endpoint.socketPath = pattern + "/exchange";
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        rmdir(endpoint.directory.c_str());
        throw Error(ErrorKind::Transport, "cannot create the endpoint socket");
    }
    sockaddr_un address = AddressOf(endpoint.socketPath);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(fd, 16) != 0) {
        ::close(fd);
        // Undoes the steps so far. If bind failed there may be no file to remove, and unlink's
        // error is ignored.
        unlink(endpoint.socketPath.c_str());
        rmdir(endpoint.directory.c_str());
        throw Error(ErrorKind::Transport, "cannot listen on the endpoint");
    }
    endpoint.listener = Socket(fd, true);
    endpoint.port = endpoint.socketPath;
    return endpoint;
}

void CloseEndpoint(Endpoint& endpoint) noexcept {
    endpoint.listener.Close();
    if (!endpoint.socketPath.empty()) {
        // The file goes first, because rmdir removes only an empty directory.
        unlink(endpoint.socketPath.c_str());
    }
    if (!endpoint.directory.empty()) {
        rmdir(endpoint.directory.c_str());
    }
    // Clears the paths, so that a second call removes nothing.
    endpoint = Endpoint();
}

Socket Accept(Socket& listener) {
    for (;;) {
        int fd = ::accept4(listener.Native(), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            return Socket(fd, false);
        }
        if (errno == EINTR) {
            continue;
        }
        // Having no connection waiting and a real failure look alike here: the caller gets a
        // socket that is not Valid.
        return Socket();
    }
}

bool PeerIsSameUser(const Socket& socket) noexcept {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    // When the credentials cannot be read, the peer counts as another user.
    if (getsockopt(socket.Native(), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        return false;
    }
    return credentials.uid == getuid();
}

std::uint32_t PeerProcess(const Socket& socket) noexcept {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (getsockopt(socket.Native(), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        credentials.pid <= 0) {
        // 0 stands for an unknown process, as when the peer's id is not visible from this
        // process's namespace.
        return 0;
    }
    return static_cast<std::uint32_t>(credentials.pid);
}

Socket ConnectToPort(const std::string& port) {
    sockaddr_un address = AddressOf(port);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw Error(ErrorKind::Transport, "cannot create a socket");
    }
    int result;
    do {
        result = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(fd);
        throw Error(ErrorKind::Transport, "cannot connect to the exchange at " + port);
    }
    // Becomes non-blocking only now, so that the connect above could wait for its result. From
    // here the Socket owns fd and closes it if the user check throws.
    Socket socket(fd, false);
    if (!PeerIsSameUser(socket)) {
        throw Error(ErrorKind::Transport, "the exchange at " + port + " runs as another user");
    }
    return socket;
}

void FillRandom(std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        // getrandom may return fewer bytes than asked, so the loop goes on from where it stopped
        // until the buffer is full.
        ssize_t got = getrandom(data, size, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw Error(ErrorKind::Transport, "no secure random source");
        }
        data += got;
        size -= static_cast<std::size_t>(got);
    }
}

}  // namespace yom::detail
