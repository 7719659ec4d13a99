#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "admission_queue.h"
#include "connection.h"
#include "directory_table.h"
#include "frame.h"
#include "handle_value.h"
#include "io_thread.h"
#include "poller.h"
#include "socket.h"
#include "wake_event.h"
#include "yu/smart_ptr.h"

namespace yom::detail {

class ProofPipe;

// The process's one exchange: its endpoint and secret (main), its connections, the table of
// managed objects, the directory of distinguished objects, and the I/O thread. It is never
// destroyed, so that threads still running at process exit find it whole; its connections close
// at exit all the same.
class ExchangeCore {
  public:
    static ExchangeCore& Instance();
    // The library goes because the process ends, after the system has ended its other threads
    // (Windows), which may have held the exchange's locks: no shutdown may wait for them.
    static void NoteProcessEnding() noexcept;

    bool ConfigureAsMain();
    void ConnectToMain(const std::string& port, const std::string& secretText);
    void Shutdown();
    bool IsActive() const noexcept { return m_active.load(std::memory_order_acquire); }
    bool IsMain() const noexcept { return m_isMain; }
    std::uint32_t ExchangeId() const noexcept { return m_exchangeId.load(); }
    std::string Port();
    std::string SecretText();

    // Connections.
    yu::SmartPtr<Connection> ConnectionToExchange(std::uint32_t exchangeId);
    // Every open connection; generation changes whenever the set changes.
    std::uint64_t Generation() const noexcept { return m_generation.load(); }
    void OpenConnections(std::vector<yu::SmartPtr<Connection>>& out);
    // Closes a connection, forgets it, withdraws its peer's names and fails the calls that wait
    // on it; its socket and buffers go once no thread reads it.
    void CloseConnection(Connection& connection);
    // Flushes pending output and reads what the connection has, handing its frames to handler;
    // closes it on failure.
    void Service(Connection& connection, FrameHandler& handler);
    // Only the reading of Service.
    void Read(Connection& connection, FrameHandler& handler);

    // For the I/O thread: the open and admitting connections, the listener added to poller
    // (listener: its index), and the nearest admission deadline or -1.
    std::int64_t CollectIoConnections(std::vector<yu::SmartPtr<Connection>>& out, Poller& poller,
                                      std::size_t& listener);
    // For the I/O thread: takes some pending connections into admission (accepted: the new
    // ones).
    void AcceptPending(std::vector<yu::SmartPtr<Connection>>& accepted);
    void ExpireAdmissions(std::int64_t now);
    // Admission of a connection by its Hello frame; false refuses it.
    bool Admit(Connection& connection, const std::uint8_t* body, std::size_t size);
    // A peer's Attach: the main exchange offers it a shared-memory channel (unless told not to:
    // then a channel of none). False for a malformed one, or on a peer.
    bool AnswerAttach(Connection& connection, const std::uint8_t* body, std::size_t size);
    // A call to object 0, the exchange's own services (publish, look up, prove the process).
    void OnServiceCall(Connection& connection, std::uint16_t service, std::uint32_t callId,
                       std::uint32_t replyContext, const std::uint8_t* values, std::size_t size);
    // The id of the peer's process as the system names it, 0 when it cannot be told (yet). On
    // the main exchange of Windows the first question asks the peer for a proof and waits for it
    // a bounded time (process_proof.h); later ones look at the answer again until it has come.
    std::uint32_t PeerProcessOf(Connection& connection);

    // Sending, with the interface tables of handles in the values announced first. A write that
    // fails closes the connection. frameEnd: as for Connection::WriteCall.
    bool SendCall(Connection& connection, std::uint32_t target, const Message& message,
                  std::uint32_t callId, std::uint32_t replyContext, bool flushNow,
                  std::atomic<std::uint64_t>* frameEnd);
    bool SendReply(Connection& connection, std::uint32_t callId, std::uint32_t replyContext,
                   MessageStatus status, const std::uint8_t* values, std::size_t size);

    // Directory (main); Publish is false when the name belongs to another exchange, unless
    // mayWait lets the publication wait behind it (DirectoryTable).
    bool Publish(const yu::Symbol& className, const yu::Symbol& objectName,
                 const HandleValue& handle, bool mayWait);
    bool Lookup(const yu::Symbol& className, const yu::Symbol& objectName, HandleValue& out);
    void LookupAll(const yu::Symbol& className, const yu::Symbol& objectName,
                   std::vector<HandleValue>& out);

    WakeEvent& IoWake() noexcept { return m_io.Wake(); }

  private:
    ExchangeCore();
    ~ExchangeCore() = delete;

    void OnProveProcess(Connection& connection, std::uint32_t callId, std::uint32_t replyContext,
                        const std::uint8_t* values, std::size_t size);
    bool AskForProof(Connection& connection, const ProofPipe& pipe);
    void AnnounceTables(Connection& connection, const std::uint8_t* values, std::size_t size);
    void AnnounceTable(Connection& connection, const yu::Symbol& interfaceName);
    std::uint32_t NextHost() noexcept { return m_nextHost.fetch_add(1); }

    std::atomic<bool> m_active;
    bool m_isMain;
    bool m_sharesMemory;
    std::atomic<std::uint32_t> m_exchangeId;
    std::atomic<std::uint32_t> m_nextHost;
    std::atomic<std::uint64_t> m_generation;

    std::mutex m_lock;
    Endpoint m_endpoint;
    std::vector<std::uint8_t> m_secret;
    std::uint32_t m_nextPeerId;
    std::map<std::uint32_t, yu::SmartPtr<Connection>> m_byExchange;
    AdmissionQueue m_admissions;

    DirectoryTable m_directory;

    IoThread m_io;
};

}  // namespace yom::detail
