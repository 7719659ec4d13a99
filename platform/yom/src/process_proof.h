#pragma once

// Which process is behind a connection, as the system names it rather than the peer. Linux: the
// socket's SO_PEERCRED (socket.h). Windows: loopback TCP names no process, but a named pipe names
// its client. So the main exchange opens a pipe of a random name that one client may open, asks
// the peer over its connection (one way) to write a random token into it, and takes the client
// of the pipe as the connection's process when the token that came through it is the one it
// sent: a peer can lend its own process to its connection, never claim another's. The first
// look at the answer waits for it a bounded time, so a peer that ignores the request costs that
// much, once; a peer that is only slow (suspended, busy) answers the same pipe later.

#include <cstdint>
#include <memory>
#include <string>

namespace yom::detail {

// The main exchange's side of one proof (Windows; elsewhere it never opens).
class ProofPipe {
  public:
    enum class Answer {
        Proven,  // exactly the token came from one client, which then closed its end: Writer()
        False,   // anything else: this peer has no proven process
        Pending  // nothing decided yet; the pipe waits for the peer
    };

    ProofPipe();
    ~ProofPipe();
    ProofPipe(const ProofPipe&) = delete;
    ProofPipe& operator=(const ProofPipe&) = delete;

    // False when no pipe could be made (always, where the socket names the process).
    bool IsOpen() const noexcept;
    const std::string& Name() const noexcept;
    const std::string& Token() const noexcept;
    // Once the peer was asked: looks at what came through the pipe, waiting for it up to waitMs
    // (Pending after that). A later look goes on from where this one stopped.
    Answer Look(int waitMs);
    // The process of the pipe's client once the answer is Proven, else 0.
    std::uint32_t Writer() const noexcept;

  private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The peer's side: writes token into the proof pipe of that name. False, doing nothing, for a
// name that is not a proof pipe's or a pipe that cannot be opened at once.
bool WriteProof(const std::string& name, const std::string& token);

}  // namespace yom::detail
