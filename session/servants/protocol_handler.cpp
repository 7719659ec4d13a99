/*
 * Carries file transfer requests from the viewer to the plug-in's owner and transfer results back
 * to the loader. A request enters at the servant, goes to its events object and, in
 * LmProtocolHandlerEvents, ends as a call on the owner. Results take the other way:
 * ProtocolHandlerEvents passes them to the handler, which calls the remote interface. OnManage
 * ties both directions together and must run before either can work. A missing link stops a call
 * without an exception: results leave a failure line in the trace, while requests are dropped
 * silently.
 */
#include "session/servants/protocol_handler.h"

#include <stdexcept>

#include "session/plugin_actions.h"
#include "yp/tracer.h"

namespace lmloader {

namespace {

// Two tracers show where a result got stuck: the events one when no handler is connected, this one
// when the handler has no remote interface.
const yp::LMTracer kHandlerTracer("loader", "ProtocolHandler");
const yp::LMTracer kEventsTracer("loader", "ProtocolHandlerEvents");

// A failure line: an information line that turns into a failure before its text.
void TraceFailure(const yp::LMTracer& tracer, const char* text) {
    tracer(yp::TraceType::Info) << yp::TraceType::Error << text;
}

}  // namespace

void ProtocolHandlerEvents::DownloadProgress(const yu::Symbol& transfer, std::uint32_t progress) {
    // The handler arrives through SetHandler in OnManage. A result that comes earlier is traced
    // and lost, not kept for later.
    if (m_handler == nullptr) {
        return TraceFailure(kEventsTracer, "DownloadProgress: Failed to process download");
    }
    m_handler->DownloadProgress(transfer, progress);
}

void ProtocolHandlerEvents::DownloadComplete(const yu::Symbol& url, const yu::Symbol& transfer,
                                             const short& status) {
    // Both texts are passed on from here, although the handler later sends only the transfer for a
    // finished or failed download.
    if (m_handler == nullptr) {
        return TraceFailure(kEventsTracer, "DownloadComplete: Failed to process download");
    }
    m_handler->DownloadComplete(url, transfer, status);
}

void ProtocolHandlerEvents::DownloadFailed(const yu::Symbol& url, const yu::Symbol& transfer,
                                           const short& status) {
    if (m_handler == nullptr) {
        return TraceFailure(kEventsTracer, "DownloadFailed: Failed to process download");
    }
    m_handler->DownloadFailed(url, transfer, status);
}

void ProtocolHandlerEvents::UploadProgress(const yu::Symbol& transfer, std::uint32_t progress) {
    if (m_handler == nullptr) {
        return TraceFailure(kEventsTracer, "UploadProgress: Failed to process upload");
    }
    m_handler->UploadProgress(transfer, progress);
}

void ProtocolHandlerEvents::UploadComplete(const yu::Symbol& url, const yu::Symbol& transfer,
                                           const short& status) {
    if (m_handler == nullptr) {
        return TraceFailure(kEventsTracer, "UploadComplete: Failed to process upload");
    }
    m_handler->UploadComplete(url, transfer, status);
}

void ProtocolHandlerEvents::UploadFailed(const yu::Symbol& url, const yu::Symbol& transfer,
                                         const short& status) {
    if (m_handler == nullptr) {
        return TraceFailure(kEventsTracer, "UploadFailed: Failed to process upload");
    }
    m_handler->UploadFailed(url, transfer, status);
}

void ProtocolHandlerIfImpl::DownloadFile(const yu::Symbol& url, const yu::Symbol& path,
                                         const yu::Symbol& name) {
    // Without an events object the request ends here, and the caller gets no answer that it was
    // dropped.
    if (const auto events = GetEvents()) {
        events->DownloadFile(url, path, name);
    }
}

void ProtocolHandlerIfImpl::DownloadData(const yu::Symbol& url, const yu::Symbol& data,
                                         const yu::Symbol& path, const yu::Symbol& name) {
    if (const auto events = GetEvents()) {
        events->DownloadData(url, data, path, name);
    }
}

void ProtocolHandlerIfImpl::CancelDownloadFile(const yu::Symbol& name) {
    if (const auto events = GetEvents()) {
        events->CancelDownloadFile(name);
    }
}

void ProtocolHandlerIfImpl::UploadFile(const yu::Symbol& url, const yu::Symbol& path,
                                       const yu::Symbol& name) {
    if (const auto events = GetEvents()) {
        events->UploadFile(url, path, name);
    }
}

void ProtocolHandlerIfImpl::UploadData(const yu::Symbol& url, const yu::Symbol& data,
                                       const yu::Symbol& path, const yu::Symbol& name, bool flag) {
    if (const auto events = GetEvents()) {
        events->UploadData(url, data, path, name, flag);
    }
}

ProtocolHandler::ProtocolHandler(ProtocolHandlerEvents* events, const yu::Symbol& protocols,
                                 const yu::SmartPtr<RemoteIf>& remote)
    : m_protocols(protocols), m_remote(remote), m_events(events) {
    kHandlerTracer(yp::TraceType::Info)
        << "Registering protocol handler for the following protocols: " << m_protocols;
    // Created here but managed only in OnManage, so m_servant is non-null from construction on;
    // OnManage and DetachEvents use it without a check.
    m_servant = yu::SmartPtr<ProtocolHandlerIfImpl>(new ProtocolHandlerIfImpl());
}

ProtocolHandler::~ProtocolHandler() {
    // The servant's reference is given up before the remote's, whatever the order in which the
    // members are declared.
    m_servant = yu::SmartPtr<ProtocolHandlerIfImpl>();
    m_remote = yu::SmartPtr<RemoteIf>();
}

// Connects and registers the servant whatever its management answered.
void ProtocolHandler::OnManage() {
    ManageObject(m_servant.get());
    // Both links are made before registration, so a request that arrives as soon as the remote
    // knows the servant finds its events object, and the result finds the handler.
    m_servant->SetEvents(m_events);
    m_events->SetHandler(this);
    // Without a remote the links above stay in place, but no protocol is registered and later
    // results end in Loader.
    if (!m_remote) {
        return TraceFailure(kHandlerTracer, "Remote interface is not set");
    }
    m_remote->RegisterProtocolHandler(m_protocols, yu::SmartPtr<ProtocolHandlerIf>(m_servant));
}

void ProtocolHandler::HandleMessage(const yom::MessagePtr&) {
    throw std::runtime_error(
        "Protocol Error: ProtocolHandler::HandleMessage() received unexpected message");
}

// Cuts the request direction at the servant and returns the servant's answer. OnManage
// dereferences m_events, so it must not run after this.
bool ProtocolHandler::DetachEvents() {
    const bool detached = m_servant->SetEvents(nullptr);
    m_events = nullptr;
    return detached;
}

// Gives the result methods one shared check: null means the failure has been traced and the caller
// has only to skip its call. The pointer is borrowed from m_remote and carries no reference of its
// own.
RemoteIf* ProtocolHandler::Loader(const char* failure) const {
    if (!m_remote) {
        TraceFailure(kHandlerTracer, failure);
    }
    return m_remote.get();
}

void ProtocolHandler::DownloadProgress(const yu::Symbol& transfer, std::uint32_t progress) {
    if (const auto loader = Loader("DownloadProgress: Remote interface is not set")) {
        // The loader takes the progress first and signed, the reverse of the order used here. A
        // value of 50 passes unchanged; values above 2147483647 do not fit the signed type.
        loader->DownloadProgress(static_cast<std::int32_t>(progress), transfer);
    }
}

// The host's first text is not sent.
void ProtocolHandler::DownloadComplete(const yu::Symbol&, const yu::Symbol& transfer,
                                       const short& status) {
    if (const auto loader = Loader("DownloadComplete: Remote interface is not set")) {
        loader->DownloadFinished(transfer, status);
    }
}

// The host's first text is not sent: a fixed text stands in its place.
void ProtocolHandler::DownloadFailed(const yu::Symbol&, const yu::Symbol& transfer,
                                     const short& status) {
    if (const auto loader = Loader("DownloadFailed: Remote interface is not set")) {
        // The fixed text fills the first argument, so the transfer and the status are what tell
        // the loader which download failed and how.
        loader->DownloadFailed(yu::Symbol("ProtocolHandler::DownloadFailed"), transfer, status);
    }
}

void ProtocolHandler::UploadProgress(const yu::Symbol& transfer, std::uint32_t progress) {
    if (const auto loader = Loader("UploadProgress: Remote interface is not set")) {
        loader->UploadProgress(static_cast<std::int32_t>(progress), transfer);
    }
}

void ProtocolHandler::UploadComplete(const yu::Symbol& url, const yu::Symbol& transfer,
                                     const short& status) {
    if (const auto loader = Loader("UploadComplete: Remote interface is not set")) {
        // Unlike a finished download, a finished upload keeps its url as the first argument.
        loader->UploadFinished(url, transfer, status);
    }
}

void ProtocolHandler::UploadFailed(const yu::Symbol& url, const yu::Symbol& transfer,
                                   const short& status) {
    if (const auto loader = Loader("UploadFailed: Remote interface is not set")) {
        loader->UploadFailed(url, transfer, status);
    }
}

}  // namespace lmloader

void LmProtocolHandlerEvents::DownloadFile(const yu::Symbol& url, const yu::Symbol& path,
                                           const yu::Symbol& name) {
    if (const auto owner = Owner()) {
        // Files and data share one owner call that tells them apart by the second argument:
        // yu::Symbol::EMPTY here, the data itself in DownloadData. The path therefore moves to
        // third place.
        owner->DownloadFile(url, yu::Symbol::EMPTY, path, name);
    }
}

void LmProtocolHandlerEvents::DownloadData(const yu::Symbol& url, const yu::Symbol& data,
                                           const yu::Symbol& path, const yu::Symbol& name) {
    if (const auto owner = Owner()) {
        owner->DownloadFile(url, data, path, name);
    }
}

void LmProtocolHandlerEvents::CancelDownloadFile(const yu::Symbol& name) {
    if (const auto owner = Owner()) {
        // Only the name travels with a cancel, so it has to match the name given when the download
        // was requested.
        owner->CancelDownload(name);
    }
}

void LmProtocolHandlerEvents::UploadFile(const yu::Symbol& url, const yu::Symbol& path,
                                         const yu::Symbol& name) {
    if (const auto owner = Owner()) {
        // A file upload has no flag of its own and always passes true, whereas UploadData hands on
        // the flag it was given.
        owner->UploadFile(url, yu::Symbol::EMPTY, path, name, true);
    }
}

void LmProtocolHandlerEvents::UploadData(const yu::Symbol& url, const yu::Symbol& data,
                                         const yu::Symbol& path, const yu::Symbol& name,
                                         const bool& flag) {
    // The owner is asked for on each request and not kept, so requests stop here once the adapter
    // has been detached.
    if (const auto owner = Owner()) {
        owner->UploadFile(url, data, path, name, flag);
    }
}
