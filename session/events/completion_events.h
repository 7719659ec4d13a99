#pragma once

#include <cstdint>
#include <memory>
#include <set>

#include "lmkapp/async_event_if.h"
#include "remoting/servant.h"
#include "session/servants/report_owner.h"
#include "yu/symbol.h"

// What to report when an asynchronous operation of the viewer ends: each completion becomes
// exactly one report to the owner (status 0 is success, anything else failure); with no owner
// nothing is reported.
class LmAsyncEvent {
  public:
    explicit LmAsyncEvent(session::ReportOwner owner) : m_owner(std::move(owner)) {}
    virtual ~LmAsyncEvent() = default;
    LmAsyncEvent(const LmAsyncEvent&) = delete;
    LmAsyncEvent& operator=(const LmAsyncEvent&) = delete;

    virtual void OnComplete(std::int64_t status) = 0;
    virtual void OnProgress(std::int64_t) {}
    // The viewer is gone before completing the operation: an event whose operation the host
    // waits for reports its failure to receiver; the others report nothing.
    virtual void OnViewerLost(LmPluginActions&) {}

    void ClearOwner() { m_owner.Reset(); }

  protected:
    LmPluginActions* Owner() const { return m_owner.Get(); }

  private:
    session::ReportOwner m_owner;
};

// The end of an annotation-set change: its event and annotation names, and whether it worked.
class AnnotationEvent final : public LmAsyncEvent {
  public:
    AnnotationEvent(session::ReportOwner owner, const yu::Symbol& eventName,
                    const yu::Symbol& annotationName);
    void OnComplete(std::int64_t status) override;

  private:
    yu::Symbol m_eventName;
    yu::Symbol m_annotationName;
};

// A view capture: uploaded through the host on success, reported failed otherwise; the request
// names of the failed ones go into failed, which the manager shares.
class CaptureImageEvent final : public LmAsyncEvent {
  public:
    CaptureImageEvent(session::ReportOwner owner, const yu::Symbol& uploadUrl,
                      const yu::Symbol& imageFile, std::uint32_t requestId,
                      const yu::Symbol& requestName,
                      std::shared_ptr<std::set<yu::Symbol>> failed = nullptr);
    void OnComplete(std::int64_t status) override;

  private:
    yu::Symbol m_uploadUrl;
    yu::Symbol m_imageFile;
    std::uint32_t m_requestId;
    yu::Symbol m_requestName;
    std::shared_ptr<std::set<yu::Symbol>> m_failed;
};

// The embedded control's initialisation. It is linked both ways with the manager's pending
// slot; whichever of the completion, this event's end and the manager's end comes first cuts
// the link, so that neither writes to the other once it is gone.
class InitialisationEvent final : public LmAsyncEvent {
  public:
    InitialisationEvent(session::ReportOwner owner, InitialisationEvent** pendingSlot);
    ~InitialisationEvent() override;
    void OnComplete(std::int64_t status) override;
    // The manager's end: no report and no write to the slot any more.
    void Unlink();

  private:
    void ClearSlot();

    InitialisationEvent** m_pendingSlot;
};

// The end of opening a source.
class LoadFileEvent final : public LmAsyncEvent {
  public:
    using LmAsyncEvent::LmAsyncEvent;
    void OnComplete(std::int64_t status) override;
};

// The renderer's load progress: each value as it comes, then 100 or -1.
class LoadProgressEvent final : public LmAsyncEvent {
  public:
    using LmAsyncEvent::LmAsyncEvent;
    void OnComplete(std::int64_t status) override;
    void OnProgress(std::int64_t value) override;
};

// The load of a property group.
class PropertyGroupEvent final : public LmAsyncEvent {
  public:
    PropertyGroupEvent(session::ReportOwner owner, const yu::Symbol& group);
    void OnComplete(std::int64_t status) override;

  private:
    yu::Symbol m_group;
};

// A screen capture handed to the host as a file. A capture that fails, or never completes,
// leaves no file behind (also at the end of the process).
class SaveScreenShotEvent final : public LmAsyncEvent {
  public:
    SaveScreenShotEvent(session::ReportOwner owner, const yu::Symbol& imageFile);
    ~SaveScreenShotEvent() override;
    void OnComplete(std::int64_t status) override;
    void OnViewerLost(LmPluginActions& receiver) override;

  private:
    void RemoveFile();

    yu::Symbol m_imageFile;
    bool m_fileSettled = false;  // handed to the host, or removed
};

// A change of the display languages: "ok" or "fail" with the host's request id.
class SetDisplayLanguageEvent final : public LmAsyncEvent {
  public:
    SetDisplayLanguageEvent(session::ReportOwner owner, std::uint32_t requestId);
    void OnComplete(std::int64_t status) override;

  private:
    std::uint32_t m_requestId;
};

namespace lmkapp {

// The servant of the completion interface: its own calls do nothing.
class AsyncEventIfImpl : public remoting::Servant<AsyncEventIf> {
  public:
    void OnProgress(std::int32_t) override {}
    void OnComplete(std::int32_t) override {}
    void HandleMessage(const yom::MessagePtr& message) override;
};

}  // namespace lmkapp

namespace lmplugin {

// The servant half of a completion pair: owns one event and keeps itself alive until the
// viewer completes it.
class PluginAsyncEventIfImpl final : public lmkapp::AsyncEventIfImpl {
  public:
    PluginAsyncEventIfImpl();
    void SetEvent(std::unique_ptr<LmAsyncEvent> event);
    bool IsCompleted() const { return m_completed; }

    void OnProgress(std::int32_t value) override;
    void OnComplete(std::int32_t status) override;
    // The manager's end: a pair the viewer never completed reports nothing and stops keeping
    // itself alive.
    void Abandon();
    // The viewer is gone: a pair it never completed ends as Abandon does, after its event has
    // reported what the host must learn of it (OnViewerLost).
    void EndForLostViewer(LmPluginActions& receiver);

  private:
    std::unique_ptr<LmAsyncEvent> m_event;
    bool m_completed = false;
};

}  // namespace lmplugin
