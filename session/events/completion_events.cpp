#include "session/events/completion_events.h"

#include "session/plugin_actions.h"
#include "yp/tracer.h"
#include "yu/file_system.h"

namespace {

const yp::LMTracer kTracer("lmplugin", "LmPluginManager");

}  // namespace

AnnotationEvent::AnnotationEvent(session::ReportOwner owner, const yu::Symbol& eventName,
                                 const yu::Symbol& annotationName)
    : LmAsyncEvent(std::move(owner)), m_eventName(eventName), m_annotationName(annotationName) {}

void AnnotationEvent::OnComplete(std::int64_t status) {
    if (const auto owner = Owner()) {
        owner->OnAnnotationEvent(m_eventName, m_annotationName, status == 0);
    }
}

CaptureImageEvent::CaptureImageEvent(session::ReportOwner owner, const yu::Symbol& uploadUrl,
                                     const yu::Symbol& imageFile, std::uint32_t requestId,
                                     const yu::Symbol& requestName,
                                     std::shared_ptr<std::set<yu::Symbol>> failed)
    : LmAsyncEvent(std::move(owner)),
      m_uploadUrl(uploadUrl),
      m_imageFile(imageFile),
      m_requestId(requestId),
      m_requestName(requestName),
      m_failed(std::move(failed)) {}

void CaptureImageEvent::OnComplete(std::int64_t status) {
    if (status != 0 && m_failed) {
        m_failed->insert(m_requestName);
    }
    const auto owner = Owner();
    if (owner == nullptr) {
        return;
    }
    if (status == 0) {
        owner->UploadFile(m_uploadUrl, yu::Symbol::EMPTY, m_imageFile, m_requestName, true);
    } else {
        owner->OnCaptureView(yu::Symbol("fail"), m_requestId);
    }
}

InitialisationEvent::InitialisationEvent(session::ReportOwner owner,
                                         InitialisationEvent** pendingSlot)
    : LmAsyncEvent(std::move(owner)), m_pendingSlot(pendingSlot) {}

InitialisationEvent::~InitialisationEvent() {
    ClearSlot();
}

void InitialisationEvent::OnComplete(std::int64_t status) {
    // The slot is cleared before the report, so the manager no longer points at this event while
    // it handles the result.
    ClearSlot();
    if (const auto owner = Owner()) {
        owner->OnInitialisationComplete(status == 0);
    }
}

void InitialisationEvent::Unlink() {
    // The slot is forgotten without being written, so the destructor's ClearSlot later does
    // nothing.
    m_pendingSlot = nullptr;
    ClearOwner();
}

void InitialisationEvent::ClearSlot() {
    if (m_pendingSlot != nullptr) {
        *m_pendingSlot = nullptr;
        // Forgetting the slot makes a second call harmless: the destructor runs this again after a
        // completion.
        m_pendingSlot = nullptr;
    }
}

void LoadFileEvent::OnComplete(std::int64_t status) {
    if (const auto owner = Owner()) {
        owner->OnFileOpened(status == 0);
    }
}

void LoadProgressEvent::OnComplete(std::int64_t status) {
    if (const auto owner = Owner()) {
        owner->OnLoadProgressChanged(status == 0 ? 100 : -1);
    }
}

void LoadProgressEvent::OnProgress(std::int64_t value) {
    if (const auto owner = Owner()) {
        // The servant receives progress as 32 bits and widens it, so narrowing it back loses
        // nothing.
        owner->OnLoadProgressChanged(static_cast<std::int32_t>(value));
    }
    kTracer(yp::TraceType::Info) << "Loading ShapeView data: " << value;
}

PropertyGroupEvent::PropertyGroupEvent(session::ReportOwner owner, const yu::Symbol& group)
    : LmAsyncEvent(std::move(owner)), m_group(group) {}

void PropertyGroupEvent::OnComplete(std::int64_t status) {
    kTracer(yp::TraceType::Info) << "OnComplete - PropertyGroupEvent";
    if (const auto owner = Owner()) {
        owner->OnPropertyGroupLoaded(m_group, status == 0);
    }
}

SaveScreenShotEvent::SaveScreenShotEvent(session::ReportOwner owner, const yu::Symbol& imageFile)
    : LmAsyncEvent(std::move(owner)), m_imageFile(imageFile) {
    yu::FileSystem::RemoveAtExit(m_imageFile.str());
}

SaveScreenShotEvent::~SaveScreenShotEvent() {
    if (!m_fileSettled) {
        RemoveFile();
    }
}

// The file becomes the host's on success; otherwise it goes at once.
void SaveScreenShotEvent::OnComplete(std::int64_t status) {
    const auto owner = Owner();
    if (status != 0 || owner == nullptr) {
        RemoveFile();
    } else {
        yu::FileSystem::KeepAtExit(m_imageFile.str());
    }
    m_fileSettled = true;
    if (owner != nullptr) {
        owner->OnSaveScreenShot(status == 0, status == 0 ? m_imageFile : yu::Symbol::EMPTY);
    }
}

void SaveScreenShotEvent::OnViewerLost(LmPluginActions& receiver) {
    RemoveFile();
    m_fileSettled = true;
    receiver.OnSaveScreenShot(false, yu::Symbol::EMPTY);
}

void SaveScreenShotEvent::RemoveFile() {
    yu::FileSystem::Unlink(m_imageFile.str(), true);
    yu::FileSystem::KeepAtExit(m_imageFile.str());
}

SetDisplayLanguageEvent::SetDisplayLanguageEvent(session::ReportOwner owner,
                                                 std::uint32_t requestId)
    : LmAsyncEvent(std::move(owner)), m_requestId(requestId) {}

void SetDisplayLanguageEvent::OnComplete(std::int64_t status) {
    if (const auto owner = Owner()) {
        owner->OnSetDisplayLanguage(yu::Symbol(status == 0 ? "ok" : "fail"), m_requestId);
    }
}

namespace lmkapp {

// Passes itself as the target, so the decoded calls reach the overrides of a derived servant.
void AsyncEventIfImpl::HandleMessage(const yom::MessagePtr& message) {
    AsyncEventIfLocalImpl::HandleMessage(*this, message);
}

}  // namespace lmkapp

namespace lmplugin {

PluginAsyncEventIfImpl::PluginAsyncEventIfImpl() {
    // The reference that keeps the servant alive while the viewer works; OnComplete or Abandon
    // gives it back.
    AddReference();
}

// Replaces and destroys an event set earlier, without completing it.
void PluginAsyncEventIfImpl::SetEvent(std::unique_ptr<LmAsyncEvent> event) {
    m_event = std::move(event);
}

void PluginAsyncEventIfImpl::OnProgress(std::int32_t value) {
    if (m_event && !m_completed) {
        m_event->OnProgress(value);
    }
}

// Only the first completion counts: a second one from the viewer finds the pair ended.
void PluginAsyncEventIfImpl::OnComplete(std::int32_t status) {
    if (m_completed) {
        return;
    }
    // Set before the event runs, so a completion or Abandon arriving during the report returns at
    // once and does not release the reference again.
    m_completed = true;
    // Holds the servant until this method returns, even if the report drops the other references
    // to it.
    const yu::SmartPtr<PluginAsyncEventIfImpl> keep(this);
    if (m_event) {
        m_event->OnComplete(status);
    }
    yu::ReleaseReference(this);
}

void PluginAsyncEventIfImpl::Abandon() {
    if (m_completed) {
        return;
    }
    m_completed = true;
    if (m_event) {
        // The event itself stays until the servant is destroyed, so its destructor still does its
        // cleaning up.
        m_event->ClearOwner();
    }
    // May destroy this object, so no member may be touched after it.
    yu::ReleaseReference(this);
}

void PluginAsyncEventIfImpl::EndForLostViewer(LmPluginActions& receiver) {
    if (m_completed) {
        return;
    }
    const yu::SmartPtr<PluginAsyncEventIfImpl> keep(this);
    if (m_event) {
        m_event->OnViewerLost(receiver);
    }
    Abandon();
}

}  // namespace lmplugin
