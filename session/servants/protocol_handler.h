#pragma once

#include <cstdint>

#include "lmloader/protocol_handler_if.h"
#include "lmloader/remote_if.h"
#include "session/servants/event_servant.h"
#include "yom/managed_object.h"

namespace lmloader {

class ProtocolHandler;

// The viewer loader's transfer requests, and the road back for the host's transfer reports:
// each report forwarder hands its report to the handler that feeds this object.
class ProtocolHandlerEvents {
  public:
    virtual ~ProtocolHandlerEvents() = default;
    virtual void DownloadFile(const yu::Symbol& url, const yu::Symbol& path,
                              const yu::Symbol& name) = 0;
    virtual void DownloadData(const yu::Symbol& url, const yu::Symbol& data, const yu::Symbol& path,
                              const yu::Symbol& name) = 0;
    virtual void CancelDownloadFile(const yu::Symbol& name) = 0;
    virtual void UploadFile(const yu::Symbol& url, const yu::Symbol& path,
                            const yu::Symbol& name) = 0;
    virtual void UploadData(const yu::Symbol& url, const yu::Symbol& data, const yu::Symbol& path,
                            const yu::Symbol& name, const bool& flag) = 0;

    void SetHandler(ProtocolHandler* handler) { m_handler = handler; }

    void DownloadProgress(const yu::Symbol& transfer, std::uint32_t progress);
    void DownloadComplete(const yu::Symbol& url, const yu::Symbol& transfer, const short& status);
    void DownloadFailed(const yu::Symbol& url, const yu::Symbol& transfer, const short& status);
    void UploadProgress(const yu::Symbol& transfer, std::uint32_t progress);
    void UploadComplete(const yu::Symbol& url, const yu::Symbol& transfer, const short& status);
    void UploadFailed(const yu::Symbol& url, const yu::Symbol& transfer, const short& status);

  private:
    ProtocolHandler* m_handler = nullptr;
};

// The servant the viewer's loader calls with its requests.
class ProtocolHandlerIfImpl final
    : public session::EventServant<ProtocolHandlerIf, ProtocolHandlerIfLocalImpl,
                                   ProtocolHandlerEvents> {
  public:
    void DownloadFile(const yu::Symbol& url, const yu::Symbol& path,
                      const yu::Symbol& name) override;
    void DownloadData(const yu::Symbol& url, const yu::Symbol& data, const yu::Symbol& path,
                      const yu::Symbol& name) override;
    void CancelDownloadFile(const yu::Symbol& name) override;
    void UploadFile(const yu::Symbol& url, const yu::Symbol& path, const yu::Symbol& name) override;
    void UploadData(const yu::Symbol& url, const yu::Symbol& data, const yu::Symbol& path,
                    const yu::Symbol& name, bool flag) override;
};

// Registers this library with the viewer's loader for a list of protocols and sends the host's
// transfer reports to the loader.
class ProtocolHandler : public yom::ManagedObject {
  public:
    ProtocolHandler(ProtocolHandlerEvents* events, const yu::Symbol& protocols,
                    const yu::SmartPtr<RemoteIf>& remote);
    ~ProtocolHandler() override;

    void OnManage() override;
    // The handler accepts no messages of its own.
    void HandleMessage(const yom::MessagePtr& message) override;
    // Requests stop at the servant from now on.
    bool DetachEvents();

    void DownloadProgress(const yu::Symbol& transfer, std::uint32_t progress);
    void DownloadComplete(const yu::Symbol& url, const yu::Symbol& transfer, const short& status);
    void DownloadFailed(const yu::Symbol& url, const yu::Symbol& transfer, const short& status);
    void UploadProgress(const yu::Symbol& transfer, std::uint32_t progress);
    void UploadComplete(const yu::Symbol& url, const yu::Symbol& transfer, const short& status);
    void UploadFailed(const yu::Symbol& url, const yu::Symbol& transfer, const short& status);

  private:
    // The loader, or null after tracing what could not be sent.
    RemoteIf* Loader(const char* failure) const;

    yu::Symbol m_protocols;
    yu::SmartPtr<ProtocolHandlerIfImpl> m_servant;
    yu::SmartPtr<RemoteIf> m_remote;
    ProtocolHandlerEvents* m_events;
};

}  // namespace lmloader

// Turns the loader's requests into the control's download, upload and cancel reports.
class LmProtocolHandlerEvents final : public lmloader::ProtocolHandlerEvents,
                                      public session::ReportAdapter {
  public:
    using ReportAdapter::ReportAdapter;

    void DownloadFile(const yu::Symbol& url, const yu::Symbol& path,
                      const yu::Symbol& name) override;
    void DownloadData(const yu::Symbol& url, const yu::Symbol& data, const yu::Symbol& path,
                      const yu::Symbol& name) override;
    void CancelDownloadFile(const yu::Symbol& name) override;
    void UploadFile(const yu::Symbol& url, const yu::Symbol& path, const yu::Symbol& name) override;
    void UploadData(const yu::Symbol& url, const yu::Symbol& data, const yu::Symbol& path,
                    const yu::Symbol& name, const bool& flag) override;
};
