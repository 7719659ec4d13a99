/*
 * Turns the viewer's callbacks into calls on the owner, by two routes. Annotation changes are
 * reported inside a viewer's call, one after another, and a change's event is completed after its
 * report. For property, tree and viewables results the callbacks only hand over what came, and
 * timeouts of the same object deliver it to the owner. A sequence's begin has to come before its
 * items and end, because it decides whether they are kept.
 */
#include "session/servants/callback_servants.h"

#include <string>

#include "session/plugin_actions.h"

namespace {

// A sequence of a request as a cut's trace names it.
std::string RequestName(const char* sequence, std::uint32_t requestId) {
    // RequestName("Tree update", 7) gives "Tree update of request 7".
    return std::string(sequence) + " of request " + std::to_string(requestId);
}

}  // namespace

namespace lmkapp {

void AnnotationSaveEventIfImpl::OnSaveAnnotation(const yu::SmartPtr<AnnoSetTableEntry>& entry,
                                                 const yu::SmartPtr<AsyncEvent>& event) {
    Queue({"SAVE_ANNOTATION", entry, yu::Symbol::EMPTY, event});
}

void AnnotationSaveEventIfImpl::OnRenameAnnotation(const yu::SmartPtr<AnnoSetTableEntry>& entry,
                                                   const yu::Symbol& name,
                                                   const yu::SmartPtr<AsyncEvent>& event) {
    // Of the four kinds of change only this one carries a text; the entry's own name is read
    // later, when the change is reported.
    Queue({"RENAME_ANNOTATION", entry, name, event});
}

void AnnotationSaveEventIfImpl::OnCreateAnnotation(const yu::SmartPtr<AnnoSetTableEntry>& entry,
                                                   const yu::SmartPtr<AsyncEvent>& event) {
    Queue({"CREATE_ANNOTATION", entry, yu::Symbol::EMPTY, event});
}

void AnnotationSaveEventIfImpl::OnDeleteAnnotation(const yu::SmartPtr<AnnoSetTableEntry>& entry,
                                                   const yu::SmartPtr<AsyncEvent>& event) {
    Queue({"DELETE_ANNOTATION", entry, yu::Symbol::EMPTY, event});
}

// The first change of a burst reports every change of it in turn. When asking for a name
// fails, the viewer's events of that change and of the ones waiting are completed all the same
// and the failure goes on.
void AnnotationSaveEventIfImpl::Queue(Change change) {
    m_changes.push_back(std::move(change));
    // A change that arrives while another is being reported is only appended; the loop of the
    // outer call takes it up, so reports never nest and keep the order of arrival.
    if (m_reporting) {
        return;
    }
    m_reporting = true;
    try {
        while (!m_changes.empty()) {
            // The change stays at the front until its report is done, so after a failure it is
            // still in the queue and its event is completed with the others. Appending to a deque
            // leaves references to its elements valid, so a nested Queue does not disturb the one
            // in use here.
            Report(m_changes.front());
            m_changes.pop_front();
        }
    } catch (...) {
        // The flag is lowered and the queue emptied before any event is completed: a change that
        // arrives during Complete then starts a round of its own and does not alter the list being
        // walked.
        m_reporting = false;
        std::deque<Change> unreported;
        unreported.swap(m_changes);
        for (const Change& waiting : unreported) {
            if (waiting.event) {
                waiting.event->Complete();
            }
        }
        throw;
    }
    m_reporting = false;
}

void AnnotationSaveEventIfImpl::Report(const Change& change) {
    // Without an owner nothing is reported, but the event below is completed all the same. A null
    // entry is reported with an empty name.
    if (const auto owner = m_owner.Get()) {
        const yu::Symbol name = change.entry ? change.entry->GetName() : yu::Symbol::EMPTY;
        owner->OnAnnotationEvents(yu::Symbol(change.eventWord), name, change.text, m_requestId);
    }
    if (change.event) {
        change.event->Complete();
    }
}

PropertyRequestImpl::PropertyRequestImpl() {
    // The request holds a reference to itself, which Release gives back after the end is delivered
    // or when the owner is cut.
    AddReference();
}

void PropertyRequestImpl::StartPropertyResult(std::int32_t requestId) {
    if (m_results.KeepBegin(HasRoom())) {
        Queue(Kind::Start, yu::Symbol::EMPTY, requestId);
    }
}

void PropertyRequestImpl::PropertyResult(const yu::Symbol& value, std::int32_t requestId) {
    if (m_results.KeepItem(HasRoom())) {
        Queue(Kind::Result, value, requestId);
    }
}

void PropertyRequestImpl::EndPropertyResult(std::int32_t requestId) {
    const std::string name = RequestName("Property results", static_cast<std::uint32_t>(requestId));
    if (m_results.KeepEnd(HasRoom(), name)) {
        Queue(Kind::End, yu::Symbol::EMPTY, requestId);
        // Starts and results arm no timeout, so they wait in the queue until a kept end sets
        // delivery going.
        AddSingleShotTimeout(0);
    }
}

void PropertyRequestImpl::Queue(Kind kind, const yu::Symbol& value, std::int32_t requestId) {
    // The id becomes unsigned again, as the host gave it: 4294967295 goes to the viewer as -1 and
    // comes back as 4294967295.
    m_queue.push_back({kind, value, static_cast<std::uint32_t>(requestId)});
}

// Each timeout delivers one item and arms the next, so a start, two results and an end take four
// timeouts.
void PropertyRequestImpl::HandleTimeoutEvent(std::int64_t) {
    if (m_owner.IsCut()) {
        return Abandon();
    }
    const auto owner = m_owner.Get();
    if (owner == nullptr || m_queue.empty()) {
        return;
    }
    // The item leaves the queue before the owner is called, so if that call leads back here, the
    // next item is found and not this one again.
    const PropertyResultItem item = std::move(m_queue.front());
    m_queue.pop_front();
    switch (item.kind) {
        case Kind::Start:
            owner->OnStartRequestProperties(item.number);
            break;
        case Kind::Result:
            owner->OnRequestProperties(item.value, item.number);
            break;
        case Kind::End:
            owner->OnEndRequestProperties(item.number);
            break;
    }
    AddSingleShotTimeout(0);
    if (item.kind == Kind::End) {
        // This stays the last step, since giving up the reference may destroy the object.
        Release();
    }
}

void PropertyRequestImpl::Abandon() {
    m_queue.clear();
    CancelTimeouts();
    Release();
}

void PropertyRequestImpl::Release() {
    // The reference is given back once, however often this is reached; a second time would take
    // away one that somebody else holds. The flag is set first because the object may be gone
    // after the call.
    if (!m_released) {
        m_released = true;
        yu::ReleaseReference(this);
    }
}

}  // namespace lmkapp

namespace webapi {

void TreeObserverImpl::OnTreeMappingBegin() {
    const std::uint32_t id = m_requestId;
    // The closure copies the id and holds nothing of the observer, so the report carries the id
    // that was set when the callback came.
    m_reports.Begin(m_mapping, [id](LmPluginActions& owner) { owner.OnTreeMappingBegin(id); });
}

void TreeObserverImpl::OnTreeMapping(const yu::Symbol& text) {
    const std::uint32_t id = m_requestId;
    // The text is captured by value, because the viewer's reference need not last until delivery.
    m_reports.Item(m_mapping,
                   [id, text](LmPluginActions& owner) { owner.OnTreeMapping(text, id); });
}

void TreeObserverImpl::OnTreeMappingEnd() {
    const std::uint32_t id = m_requestId;
    m_reports.End(m_mapping, RequestName("Tree mapping", id),
                  [id](LmPluginActions& owner) { owner.OnTreeMappingEnd(id); });
}

void TreeObserverImpl::OnTreeUpdateBegin() {
    const std::uint32_t id = m_requestId;
    // Updates have a sequence of their own beside the mapping's, while both go through the same
    // m_reports.
    m_reports.Begin(m_update, [id](LmPluginActions& owner) { owner.OnTreeUpdateBegin(id); });
}

void TreeObserverImpl::OnTreeUpdate(const yu::Symbol& text) {
    const std::uint32_t id = m_requestId;
    m_reports.Item(m_update, [id, text](LmPluginActions& owner) { owner.OnTreeUpdate(text, id); });
}

void TreeObserverImpl::OnTreeUpdateEnd() {
    const std::uint32_t id = m_requestId;
    m_reports.End(m_update, RequestName("Tree update", id),
                  [id](LmPluginActions& owner) { owner.OnTreeUpdateEnd(id); });
}

void TreeObserverImpl::HandleTimeoutEvent(std::int64_t) {
    // The owner comes into play only here, at delivery; the callbacks above never consult it.
    m_reports.DeliverNext(m_owner);
}

void ViewablesRequestImpl::StartViewablesResult(std::int32_t requestId) {
    // Here the id comes with each callback and not from a field of the object.
    const auto id = static_cast<std::uint32_t>(requestId);
    m_reports.Begin(m_viewables, [id](LmPluginActions& owner) { owner.OnStartViewables(id); });
}

void ViewablesRequestImpl::ViewablesResult(const yu::Symbol& text, std::int32_t requestId) {
    const auto id = static_cast<std::uint32_t>(requestId);
    m_reports.Item(m_viewables,
                   [id, text](LmPluginActions& owner) { owner.OnViewables(text, id); });
}

void ViewablesRequestImpl::EndViewablesResult(std::int32_t requestId) {
    const auto id = static_cast<std::uint32_t>(requestId);
    m_reports.End(m_viewables, RequestName("Viewables", id),
                  [id](LmPluginActions& owner) { owner.OnEndViewables(id); });
}

void ViewablesRequestImpl::HandleTimeoutEvent(std::int64_t) {
    m_reports.DeliverNext(m_owner);
}

}  // namespace webapi
