#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "lmkapp/anno_set_table_entry.h"
#include "lmkapp/annotation_save_event_if.h"
#include "lmkapp/async_event.h"
#include "lmkapp/property_group_info.h"
#include "lmkapp/property_group_info_visitor.h"
#include "lmkapp/property_request.h"
#include "lmkapp/view_state_source.h"
#include "lmkapp/view_state_visitor.h"
#include "remoting/servant.h"
#include "session/servants/bounded_sequence.h"
#include "session/servants/report_owner.h"
#include "webapi/tree_observer.h"
#include "webapi/viewables_request.h"

// The local servants through which the viewer answers the plug-in manager's requests and
// registrations. Each reports to its owner while it has one.

namespace session {

// A servant of Interface whose messages go to the interface's generated dispatch.
template <class Interface, class Dispatch>
class DispatchedServant : public remoting::Servant<Interface> {
  public:
    void HandleMessage(const yom::MessagePtr& message) override {
        Dispatch::HandleMessage(*this, message);
    }
};

// Reports of sequences (begin, items, end) held until their end notice and then delivered one
// per turn of the servant's queue, from zero-delay time-outs, so that no report reaches the host
// inside the viewer's call. At most kLimit reports wait; what the bound keeps of each sequence,
// and how a cut is traced, is BoundedSequence's.
template <class Servant>
class DeferredReports {
  public:
    static constexpr std::size_t kLimit = 100000;
    using Report = std::function<void(LmPluginActions&)>;

    explicit DeferredReports(Servant& servant) : m_servant(servant) {}

    void Begin(BoundedSequence& sequence, Report report) {
        if (sequence.KeepBegin(HasRoom())) {
            m_reports.push_back(std::move(report));
        }
    }
    void Item(BoundedSequence& sequence, Report report) {
        if (sequence.KeepItem(HasRoom())) {
            m_reports.push_back(std::move(report));
        }
    }
    // name names the sequence in the trace of a cut.
    void End(BoundedSequence& sequence, const std::string& name, Report report) {
        if (sequence.KeepEnd(HasRoom(), name)) {
            m_reports.push_back(std::move(report));
            m_servant.AddSingleShotTimeout(0);
        }
    }
    // The next report to the owner, then the next turn; nothing without an owner.
    void DeliverNext(const ReportOwner& owner) {
        if (owner.IsCut()) {
            m_reports.clear();
        }
        const auto receiver = owner.Get();
        if (receiver == nullptr || m_reports.empty()) {
            return;
        }
        const Report report = std::move(m_reports.front());
        m_reports.pop_front();
        report(*receiver);
        m_servant.AddSingleShotTimeout(0);
    }

  private:
    bool HasRoom() const { return m_reports.size() < kLimit; }

    Servant& m_servant;
    std::deque<Report> m_reports;
};

}  // namespace session

namespace lmkapp {

// Annotation-set changes saved by the viewer: each becomes one report, and the viewer's own
// event is completed whether or not anyone listens. Changes that arrive while one is being
// reported (asking for an entry's name lets the viewer's next calls in) wait their turn, so the
// reports keep the viewer's order.
class AnnotationSaveEventIfImpl final
    : public session::DispatchedServant<AnnotationSaveEventIf, AnnotationSaveEventIfLocalImpl> {
  public:
    void SetOwner(session::ReportOwner owner) { m_owner = std::move(owner); }
    void SetRequestId(std::uint32_t requestId) { m_requestId = requestId; }

    void OnSaveAnnotation(const yu::SmartPtr<AnnoSetTableEntry>& entry,
                          const yu::SmartPtr<AsyncEvent>& event) override;
    void OnRenameAnnotation(const yu::SmartPtr<AnnoSetTableEntry>& entry, const yu::Symbol& name,
                            const yu::SmartPtr<AsyncEvent>& event) override;
    void OnCreateAnnotation(const yu::SmartPtr<AnnoSetTableEntry>& entry,
                            const yu::SmartPtr<AsyncEvent>& event) override;
    void OnDeleteAnnotation(const yu::SmartPtr<AnnoSetTableEntry>& entry,
                            const yu::SmartPtr<AsyncEvent>& event) override;

  private:
    struct Change {
        const char* eventWord;
        yu::SmartPtr<AnnoSetTableEntry> entry;
        yu::Symbol text;
        yu::SmartPtr<AsyncEvent> event;
    };
    void Queue(Change change);
    void Report(const Change& change);

    session::ReportOwner m_owner;
    std::uint32_t m_requestId = 0;
    std::deque<Change> m_changes;
    bool m_reporting = false;
};

// A visitor that keeps every visited object, in visiting order, and always answers true.
template <class Visitor, class Dispatch, class Visited>
class CollectingVisitorImpl final : public session::DispatchedServant<Visitor, Dispatch> {
  public:
    bool Visit(const yu::SmartPtr<Visited>& item) override {
        m_items.push_back(item);
        return true;
    }
    const std::vector<yu::SmartPtr<Visited>>& GetItems() const { return m_items; }
    // The visited objects, handed over: a visitor that stays managed keeps none of them.
    std::vector<yu::SmartPtr<Visited>> TakeItems() { return std::move(m_items); }

  private:
    std::vector<yu::SmartPtr<Visited>> m_items;
};

using PropertyGroupInfoVisitorImpl =
    CollectingVisitorImpl<PropertyGroupInfoVisitor, PropertyGroupInfoVisitorLocalImpl,
                          PropertyGroupInfo>;
using ViewStateVisitorImpl =
    CollectingVisitorImpl<ViewStateVisitor, ViewStateVisitorLocalImpl, ViewStateSource>;

// Property results: queued as they come and reported after the end notice, one per turn of the
// queue, never inside the viewer's call. It keeps itself alive until the end is delivered.
class PropertyRequestImpl final
    : public session::DispatchedServant<PropertyRequest, PropertyRequestLocalImpl> {
  public:
    // Records waiting at the most; BoundedSequence says what the bound keeps of the results.
    static constexpr std::size_t kQueueLimit = 100000;

    PropertyRequestImpl();
    void SetOwner(session::ReportOwner owner) { m_owner = std::move(owner); }
    // The manager's end: the results nobody will receive are dropped, no time-out of it runs
    // any more, and the request stops keeping itself alive.
    void Abandon();
    // Whether it keeps itself alive no longer: its end is delivered, or it was abandoned.
    bool IsReleased() const { return m_released; }

    void StartPropertyResult(std::int32_t requestId) override;
    void PropertyResult(const yu::Symbol& value, std::int32_t requestId) override;
    void EndPropertyResult(std::int32_t requestId) override;
    void HandleTimeoutEvent(std::int64_t timeoutId) override;

  private:
    enum class Kind { Start, Result, End };
    struct PropertyResultItem {
        Kind kind;
        yu::Symbol value;
        std::uint32_t number;
    };
    void Queue(Kind kind, const yu::Symbol& value, std::int32_t requestId);
    bool HasRoom() const { return m_queue.size() < kQueueLimit; }
    void Release();

    session::ReportOwner m_owner;
    std::deque<PropertyResultItem> m_queue;
    session::BoundedSequence m_results;
    bool m_released = false;
};

}  // namespace lmkapp

namespace webapi {

// Tree mappings and updates, each reported with the request id of its registration once its
// end notice has come.
class TreeObserverImpl final
    : public session::DispatchedServant<TreeObserver, TreeObserverLocalImpl> {
  public:
    void SetOwner(session::ReportOwner owner) { m_owner = std::move(owner); }
    void SetRequestId(std::uint32_t requestId) { m_requestId = requestId; }

    void OnTreeMappingBegin() override;
    void OnTreeMapping(const yu::Symbol& text) override;
    void OnTreeMappingEnd() override;
    void OnTreeUpdateBegin() override;
    void OnTreeUpdate(const yu::Symbol& text) override;
    void OnTreeUpdateEnd() override;
    void HandleTimeoutEvent(std::int64_t timeoutId) override;

  private:
    session::ReportOwner m_owner;
    std::uint32_t m_requestId = 0;
    session::BoundedSequence m_mapping;
    session::BoundedSequence m_update;
    session::DeferredReports<TreeObserverImpl> m_reports{*this};
};

// The list of viewables with the ids the viewer sends, reported once its end has come.
class ViewablesRequestImpl final
    : public session::DispatchedServant<ViewablesRequest, ViewablesRequestLocalImpl> {
  public:
    void SetOwner(session::ReportOwner owner) { m_owner = std::move(owner); }

    void StartViewablesResult(std::int32_t requestId) override;
    void ViewablesResult(const yu::Symbol& text, std::int32_t requestId) override;
    void EndViewablesResult(std::int32_t requestId) override;
    void HandleTimeoutEvent(std::int64_t timeoutId) override;

  private:
    session::ReportOwner m_owner;
    session::BoundedSequence m_viewables;
    session::DeferredReports<ViewablesRequestImpl> m_reports{*this};
};

}  // namespace webapi
