// The exchange object's services (object 0): the directory of distinguished objects that peers
// publish to and look up in, and the proof of a peer's process.
#include "exchange_core.h"

#include <memory>
#include <mutex>

#include "message_access.h"
#include "process_proof.h"
#include "value_codec.h"

namespace yom::detail {
namespace {

// How long the first look at a peer's proof of its process waits for its answer.
constexpr int kProofWaitMs = 2000;

}  // namespace

// A peer publishes its distinguished objects with the main exchange and looks up those of others;
// the main exchange asks a peer to prove its process.
void ExchangeCore::OnServiceCall(Connection& connection, std::uint16_t service,
                                 std::uint32_t callId, std::uint32_t replyContext,
                                 const std::uint8_t* values, std::size_t size) {
    if (service == frame::kProveProcess) {
        OnProveProcess(connection, callId, replyContext, values, size);
        return;
    }
    std::size_t position = 0;
    const char* text;
    std::size_t length;
    yu::Symbol className;
    yu::Symbol objectName;
    bool named = codec::GetString(values, size, position, text, length);
    if (named) {
        className = yu::Symbol(text, length);
        named = codec::GetString(values, size, position, text, length);
        objectName = yu::Symbol(text, length);
    }
    if (service == frame::kPublish && named && m_isMain) {
        HandleValue handle;
        if (ReadHandle(values, size, position, handle) &&
            handle.exchange == connection.PeerExchange()) {
            Publish(className, objectName, handle, true);
            // Closed meanwhile: its withdrawal may have come first.
            if (!connection.IsOpen()) {
                m_directory.Withdraw(connection.PeerExchange());
            }
        }
    }
    if (callId == 0) {
        return;
    }
    if (service != frame::kLookup || !named || !m_isMain) {
        SendReply(connection, callId, replyContext, MessageStatus::NoSuchObject, nullptr, 0);
        return;
    }
    HandleValue found;
    Lookup(className, objectName, found);
    MessagePtr reply(new Message());
    WriteHandle(*reply, found);
    SendReply(connection, callId, replyContext, MessageStatus::Normal, reply->Data(),
              reply->Size());
}

// The peer's side of a proof: the token goes into the main exchange's pipe (process_proof.h).
void ExchangeCore::OnProveProcess(Connection& connection, std::uint32_t callId,
                                  std::uint32_t replyContext, const std::uint8_t* values,
                                  std::size_t size) {
    std::size_t position = 0;
    const char* pipe;
    std::size_t pipeLength;
    const char* token;
    std::size_t tokenLength;
    const bool fromMain = !m_isMain && connection.PeerExchange() == frame::kMainExchangeId;
    if (fromMain && codec::GetString(values, size, position, pipe, pipeLength) &&
        codec::GetString(values, size, position, token, tokenLength)) {
        WriteProof(std::string(pipe, pipeLength), std::string(token, tokenLength));
    }
    if (callId != 0) {
        SendReply(connection, callId, replyContext,
                  fromMain ? MessageStatus::Normal : MessageStatus::NoSuchObject, nullptr, 0);
    }
}

// The process that the system names for the connection: from its socket, or else (main
// exchange, Windows) from the proof that the peer is asked for. The first look at the answer
// waits for it up to kProofWaitMs; a peer that is slow to answer (suspended, busy at start) is
// not asked again but looked at again, without a wait, by each later question, so that it is
// accepted once its answer has come. Meanwhile, and for a peer that answered falsely, 0.
std::uint32_t ExchangeCore::PeerProcessOf(Connection& connection) {
    const std::uint32_t known = connection.PeerProcess();
    if (known != 0 || !m_isMain || !connection.IsOpen()) {
        return known;
    }
    Connection::ProcessQuestion& question = connection.Question();
    std::unique_lock<std::mutex> asking(question.lock, std::try_to_lock);
    if (!asking.owns_lock() || question.refused) {
        return connection.PeerProcess();
    }
    int waitMs = 0;
    if (!question.pipe) {
        auto pipe = std::make_unique<ProofPipe>();
        if (!pipe->IsOpen() || !AskForProof(connection, *pipe)) {
            return 0;
        }
        question.pipe = std::move(pipe);
        waitMs = kProofWaitMs;
    }
    const ProofPipe::Answer answer = question.pipe->Look(waitMs);
    if (answer == ProofPipe::Answer::Proven) {
        connection.SetPeerProcess(question.pipe->Writer());
    }
    if (answer != ProofPipe::Answer::Pending || !connection.IsOpen()) {
        question.refused = answer == ProofPipe::Answer::False;
        question.pipe.reset();
    }
    return connection.PeerProcess();
}

// A one-way call to the peer's exchange object: write the token into the pipe.
bool ExchangeCore::AskForProof(Connection& connection, const ProofPipe& pipe) {
    MessagePtr request(new Message());
    MessageAccess::SetMethod(*request, 0, frame::kProveProcess);
    codec::PutString(*request, pipe.Name().data(), pipe.Name().size());
    codec::PutString(*request, pipe.Token().data(), pipe.Token().size());
    return SendCall(connection, frame::kExchangeObject, *request, 0, 0, true, nullptr);
}

bool ExchangeCore::Publish(const yu::Symbol& className, const yu::Symbol& objectName,
                           const HandleValue& handle, bool mayWait) {
    return m_directory.Publish(className, objectName, handle, mayWait);
}

bool ExchangeCore::Lookup(const yu::Symbol& className, const yu::Symbol& objectName,
                          HandleValue& out) {
    return m_directory.Lookup(className, objectName, out);
}

void ExchangeCore::LookupAll(const yu::Symbol& className, const yu::Symbol& objectName,
                             std::vector<HandleValue>& out) {
    m_directory.LookupAll(className, objectName, out);
}

}  // namespace yom::detail
