#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "socket.h"

namespace yomtest {

using Bytes = std::vector<std::uint8_t>;

// A plain socket to the host's exchange that speaks the frames by hand, so that a test peer can
// send what the library itself never would.
class RawConnection {
  public:
    // Connects to port; Valid() tells whether it could.
    explicit RawConnection(const std::string& port);

    bool Valid() const noexcept { return m_socket.Valid(); }
    // The exchange id that the Welcome gave this side (0 before Admit).
    std::uint32_t ExchangeId() const noexcept { return m_exchangeId; }

    // Sends every byte, waiting while the socket is full; false once the connection ended.
    bool Send(const Bytes& bytes);
    // Presents the secret of this process's environment and reads the Welcome.
    bool Admit();
    // The next frame's body; false when the connection ends or timeoutMs passes first.
    bool ReceiveFrame(Bytes& body, int timeoutMs);
    // Puts a frame read too early back, for the next ReceiveFrame.
    void PutBack(Bytes body) { m_putBack.push_back(std::move(body)); }
    // Drops what has come; false once the exchange closed the connection.
    bool StillOpen();
    // Reads and drops what comes until the exchange closes the connection; false when it is
    // still open after timeoutMs.
    bool ClosedByPeer(int timeoutMs);
    // The socket itself, and the descriptor that came with the bytes read so far (Linux; -1
    // when none came), which the caller then owns.
    yom::detail::Socket& GetSocket() noexcept { return m_socket; }
    std::intptr_t TakeReceived() noexcept { return std::exchange(m_received, -1); }

  private:
    bool Fill(std::size_t wanted, int timeoutMs);

    yom::detail::Socket m_socket;
    Bytes m_in;
    std::deque<Bytes> m_putBack;
    std::uint32_t m_exchangeId;
    std::intptr_t m_received;
};

// Sends every byte on socket, waiting while it is full; false once the connection ended.
bool SendAll(yom::detail::Socket& socket, const std::uint8_t* bytes, std::size_t size);

// Frames and values as the wire carries them.
Bytes Frame(const Bytes& body);
Bytes HelloFrame(const Bytes& secret);
Bytes CallFrame(std::uint32_t target, std::uint16_t tag, std::uint32_t callId,
                std::uint32_t replyContext, const Bytes& values);
Bytes ReplyFrame(std::uint32_t callId, std::uint32_t replyContext, const Bytes& values);
// Selectors of an interface with their tags: (interface String, count UInt32, then selector
// String and tag Int16 per method).
Bytes TableFrame(const std::string& interfaceName, const std::vector<std::string>& selectors);
Bytes StringBytes(const std::string& text);
Bytes Int32Bytes(std::int32_t value);
Bytes HandleBytes(std::uint32_t exchange, std::uint32_t object, const std::string& interfaceName);
// Publishes a raw peer's "test::Echo" object (kRawObject) of exchange under name.
constexpr std::uint32_t kRawObject = 7;
Bytes PublishFrame(std::uint32_t exchange, const std::string& name);

// The admission secret that the host put into this process's environment.
Bytes SecretFromEnvironment();

// What a host's call carries that its answer must name.
struct CallHeader {
    std::uint32_t callId;
    std::uint32_t replyContext;
};
// Reads the header of a two-way call frame; false for any other frame.
bool ParseTwoWayCall(const Bytes& body, CallHeader& call);

}  // namespace yomtest
