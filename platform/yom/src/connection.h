#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "byte_buffer.h"
#include "shared_channel.h"
#include "socket.h"
#include "spin_mutex.h"
#include "wake_event.h"
#include "yom/message.h"
#include "yom/rebind_table.h"
#include "yu/ref_counted.h"
#include "yu/smart_ptr.h"

namespace yom::detail {

class Connection;
class ProofPipe;

// Receives the complete frames that a connection reads; false closes the connection. A handler
// may read the same connection again from inside OnFrame (nested dispatch): body stays valid
// only until the handler reads.
class FrameHandler {
  public:
    virtual bool OnFrame(Connection& connection, const std::uint8_t* body, std::size_t size) = 0;
    // After the frames of one read buffer.
    virtual void OnBufferEnd() = 0;
    // After a read of the connection, however it ended (a handler may throw): the handler keeps
    // no object of it alive.
    virtual void OnReadEnd() noexcept = 0;

  protected:
    ~FrameHandler() = default;
};

// One admitted (or admitting) link to a peer exchange. Any thread writes; writes of one-way
// calls are coalesced and flushed by the I/O thread unless a flush is due at once. One reader at
// a time, the thread that holds the claim, reads and hands frames on.
// Frames go through the socket, or, once both sides have switched to it, through a shared-memory
// channel: a ring per direction, with the socket left for the wake-ups of a side that sleeps and
// for the end of the peer. Each direction switches on its own, after its Switch frame.
class Connection : public yu::RefCounted {
  public:
    enum class State { Admitting, Open, Closed };

    // Input is read this much at a time; a writer that has filled kFlushThreshold of output
    // sends it itself.
    static constexpr std::size_t kReadChunk = 64 * 1024;
    static constexpr std::size_t kFlushThreshold = 64 * 1024;

    // channel: the peer's side of a channel whose Offer it took and whose Switch it sent; its
    // output then goes through the channel at once.
    Connection(Socket socket, std::uint32_t host, State state, WakeEvent& ioWake,
               std::unique_ptr<SharedChannel> channel = nullptr);
    ~Connection() override;

    // Connections constructed and not yet destroyed.
    static std::size_t Live() noexcept;
    // The live connection of a host (Host(): the number of the peer that proxies are made
    // for), open or closed; null when there is none.
    static yu::SmartPtr<Connection> OfHost(std::uint32_t host);
    // Takes the connection out of the live ones before it goes.
    bool ZeroReferenceCountHook() override;

    std::uint32_t Host() const noexcept { return m_host; }
    std::uint32_t PeerExchange() const noexcept { return m_peerExchange; }
    void SetPeerExchange(std::uint32_t id) noexcept { m_peerExchange = id; }
    State GetState() const noexcept { return m_state.load(std::memory_order_acquire); }
    bool IsOpen() const noexcept { return GetState() == State::Open; }
    void SetOpen() noexcept { m_state.store(State::Open, std::memory_order_release); }
    const Socket& GetSocket() const noexcept { return m_socket; }
    // The id of the peer's process as the system named it; 0 while unknown.
    std::uint32_t PeerProcess() const noexcept { return m_peerProcess.load(); }
    void SetPeerProcess(std::uint32_t process) noexcept { m_peerProcess.store(process); }
    // The main exchange's question about the peer's process (ExchangeCore::PeerProcessOf): one
    // asker at a time; the pipe of a question not answered yet stays until the answer comes or
    // the connection closes, and a peer that answered falsely is not asked again.
    struct ProcessQuestion {
        std::mutex lock;
        std::unique_ptr<ProofPipe> pipe;
        bool refused = false;
    };
    ProcessQuestion& Question() noexcept { return m_question; }

    // Reading. A claim is exclusive and re-entrant for its holder. A waiting thread's claim
    // reads the ring without the peer's wake-ups until it sleeps; once the claim is released,
    // the I/O thread is woken for what comes.
    bool TryClaim(const void* holder) noexcept;
    void Release(const void* holder) noexcept;
    // For the I/O thread: true (and remembered) when another holder has the claim.
    bool ExcludeIfClaimed(const void* ioHolder) noexcept;
    // Hands on the complete frames already read, then reads what is there and hands on each
    // complete frame, a read buffer at a time. False when the connection ended or sent something
    // malformed.
    bool ReadFrames(FrameHandler& handler);
    // True when a handler's exception left complete frames unread in the buffer: the reader
    // should call ReadFrames without waiting for the socket.
    bool Unfinished() const noexcept { return m_unfinished.load(std::memory_order_acquire); }

    // Writing. False when the connection is closed or failed: its socket failed, or its peer
    // left more than kMaxPendingOutput bytes unread; the writer then closes it.
    // frameEnd (when given) receives the output position at the end of the call's frame before
    // any of it can be sent: HasSent(frameEnd) tells once the socket has taken the whole call.
    bool WriteCall(std::uint32_t target, const Message& message, std::uint32_t callId,
                   std::uint32_t replyContext, bool flushNow, std::atomic<std::uint64_t>* frameEnd);
    bool WriteReply(std::uint32_t callId, std::uint32_t replyContext, MessageStatus status,
                    const std::uint8_t* values, std::size_t size);
    // A complete frame body (its length is added here).
    bool WriteFrame(const std::uint8_t* body, std::size_t size, bool flushNow);
    // Writes what the socket takes now; false when the connection failed.
    bool Flush();
    // Writes all that waits, giving a full socket up to limitMs to take it (before a close).
    void Drain(int limitMs);
    // True while the socket did not take all that a flush took for sending.
    bool HasUnsentOutput() const noexcept { return m_socketFull.load(std::memory_order_acquire); }
    // True once the socket has taken every byte written before the output position end.
    bool HasSent(std::uint64_t end);
    // True when the reader should wait for the socket to take more (not while a ring takes the
    // output: its reader wakes this side through the socket's input).
    bool WantsWritable() const noexcept {
        return HasUnsentOutput() && !m_ringOutput.load(std::memory_order_acquire);
    }
    // For the I/O thread, around its pause for gathering one-way calls: BeginGather notes the
    // writes so far; TakeFlushRequest then takes the request for a deferred flush, unless
    // writers went on writing meanwhile: they flush themselves as their output fills, so the
    // I/O thread leaves their buffer alone for a few more pauses.
    bool FlushRequested() const noexcept { return m_flushRequested.load(); }
    void BeginGather() noexcept { m_writesSeen = m_writes.load(std::memory_order_relaxed); }
    bool TakeFlushRequest() noexcept;

    // The main exchange's answer to the peer's Attach (on the reader): the Offer of a new
    // channel (share) or of none. False for a second Attach.
    bool AnswerAttach(std::uint32_t peerProcess, bool share);
    // For the reader, while it holds the claim. HasRingWork: the input ring holds bytes, or the
    // output ring has room for output that waits (what spinning looks for). PrepareToSleep:
    // before waiting on the socket, asks the peer for a wake-up; false when input came
    // meanwhile. Awake: after the wait.
    bool UsesRing() const noexcept { return m_ringInput.load(std::memory_order_acquire); }
    bool HasRingWork() const noexcept;
    // The I/O thread, which waits without the claim, also asks with PrepareToSleep (then
    // leaving the request to the peer).
    bool PrepareToSleep() noexcept;
    void Awake() noexcept;
    // The socket was found readable: once the ring is read, its wake-ups are taken as well.
    void NoteReadable() noexcept { m_wakesWait.store(true, std::memory_order_relaxed); }

    // Selector tables that the peer announced, by interface name (only those of interfaces that
    // this process knows are kept, so that they are bounded).
    void StoreTable(const std::string& interfaceName, std::map<std::string, std::uint16_t> table);
    bool CopyTable(const std::string& interfaceName, std::map<std::string, std::uint16_t>& out);
    // True the first time an interface is announced to the peer on this connection.
    bool MarkAnnounced(const std::string& interfaceName);
    // This process's rebind tables for the peer, one per interface: null until one is kept;
    // KeepRebindTable keeps table unless one is kept already, and gives the one kept. The
    // connection keeps them until it is destroyed: the proxies that use them hold it.
    RebindTable* FindRebindTable(const std::string& interfaceName);
    RebindTable* KeepRebindTable(const std::string& interfaceName,
                                 std::unique_ptr<RebindTable> table);

    // Marks the connection closed, stops its traffic so that every waiter wakes, and drops its
    // output and tables. True for the call that closed it.
    bool Close() noexcept;
    // Once closed, and with the claim held, so that no thread reads it or waits on its socket:
    // closes the socket and drops the input.
    void ReleaseTransport() noexcept;

  private:
    void Unregister() noexcept;
    // Room for a frame with a body of bodySize at the end of the output; null when it would
    // pass the limit of pending output.
    std::uint8_t* BeginFrame(std::size_t bodySize);
    void GrowInput();
    bool FinishWrite(std::unique_lock<SpinMutex>& lock, bool flushNow);
    bool FlushLocked();
    bool SendSome();
    long SendToRing(const std::uint8_t* data, std::size_t size);
    long ReceiveInput(std::uint8_t* at, std::size_t room);
    long ReceiveFromRing(std::uint8_t* at, std::size_t room);
    enum class Wakes { Taken, Ended, Garbage };
    Wakes TakeWakes();
    void WakePeer();
    bool SendOffer(std::uint8_t* offer, std::size_t size, std::intptr_t attached);
    bool StartRingInput(std::size_t switchLength);
    bool WriteSwitch();
    bool ParseFrames(FrameHandler& handler);
    bool HandFrames(FrameHandler& handler);
    std::size_t BodyLimit() const noexcept;

    Socket m_socket;
    const std::uint32_t m_host;
    std::uint32_t m_peerExchange;
    std::atomic<std::uint32_t> m_peerProcess{0};
    ProcessQuestion m_question;
    std::atomic<State> m_state;
    WakeEvent& m_ioWake;

    std::atomic<const void*> m_reader;
    int m_readDepth;
    std::atomic<bool> m_ioExcluded;
    std::vector<std::uint8_t> m_in;
    std::size_t m_inStart;
    std::size_t m_inEnd;
    std::atomic<bool> m_unfinished;

    // The channel: made by AnswerAttach (main) or given (peer); released with the transport.
    // The input turns to it on the peer's Switch (by the reader); the output once the socket
    // has taken this side's Switch, which ends at output position m_switchAt.
    static constexpr std::uint64_t kNoSwitch = ~std::uint64_t{0};
    std::unique_ptr<SharedChannel> m_channel;
    std::atomic<bool> m_ringInput;
    bool m_peerEnded;  // the socket ended while the input is the ring
    std::atomic<bool> m_wakesWait;
    bool m_attachAnswered;
    std::atomic<bool> m_ringOutput;
    std::atomic<std::uint64_t> m_switchAt;
    bool m_wakeOwed;  // room was made before the output switched (under m_sendLock)

    // Writers append to m_out under m_writeLock; one flusher at a time (m_sendLock) takes the
    // bytes out and sends them without holding m_writeLock. Output positions count every byte
    // written: m_written under m_writeLock, m_sent (what the socket took) under m_sendLock.
    SpinMutex m_writeLock;
    ByteBuffer m_out;
    std::uint64_t m_written;
    std::mutex m_sendLock;
    ByteBuffer m_sending;
    std::size_t m_sendingStart;
    std::atomic<std::uint64_t> m_sent;
    std::atomic<bool> m_flushRequested;
    std::atomic<bool> m_socketFull;       // the last send left bytes behind
    std::atomic<std::uint32_t> m_writes;  // frames written (under m_writeLock)
    std::uint32_t m_writesSeen;           // by the I/O thread, at BeginGather
    int m_deferrals;                      // by the I/O thread, since it last flushed
    std::atomic<bool> m_failed;

    std::mutex m_tableLock;
    std::map<std::string, std::map<std::string, std::uint16_t>> m_peerTables;
    std::set<std::string> m_announced;
    std::map<std::string, std::unique_ptr<RebindTable>> m_rebindTables;
};

}  // namespace yom::detail
