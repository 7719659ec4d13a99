#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "lmkapp/bounding_markup.h"
#include "session/servants/bounded_sequence.h"
#include "session/servants/report_owner.h"
#include "yom/observer.h"
#include "yu/symbol.h"

// The observers of the viewer's objects that report changes as notifications instead of calls:
// the named view orientations and the draggable markers. Each queues what it learns and reports
// it to its owner from a zero-delay time-out of its own, never inside the viewer's message.

namespace lmplugin {

// Keeps the notices of an orientation list until its end notice, then reports the whole list
// (begin, additions and removals, end) in one pass from the next turn of the queue.
class OrientationObserver final : public yom::Observer {
  public:
    // Notices waiting at the most; BoundedSequence says what the bound keeps of a list.
    static constexpr std::size_t kEntryLimit = 20000;

    explicit OrientationObserver(session::ReportOwner owner);

    void HandleNotification(const yom::MessagePtr& message) override;
    void HandleTimeoutEvent(std::int64_t timeoutId) override;

  private:
    enum class Kind { Begin, End, Add, Remove };
    struct OrientationEntry {
        Kind kind;
        yu::Symbol name;
        yu::Symbol type;
    };

    bool HasRoom() const { return m_entries.size() < kEntryLimit; }
    void Deliver(const OrientationEntry& entry) const;

    session::ReportOwner m_owner;
    std::deque<OrientationEntry> m_entries;
    session::BoundedSequence m_list;
    bool m_delivering = false;
};

// Watches one bounding-box or sphere marker: on each change notice it asks the marker for its
// geometry and reports the box's corners or the sphere's centre and radius under the marker id.
class MarkerObserver final : public yom::Observer {
  public:
    // Changes waiting at the most: beyond it the newest change takes the place of the last one
    // waiting, so that the host always gets the marker's latest geometry; the changes so
    // dropped are traced once per delivery.
    static constexpr std::size_t kUpdateLimit = 1000;

    MarkerObserver(session::ReportOwner owner, yu::SmartPtr<lmkapp::BoundingMarkup> marker,
                   std::int32_t markerId);

    void HandleNotification(const yom::MessagePtr& message) override;
    void HandleTimeoutEvent(std::int64_t timeoutId) override;

  private:
    // The marker's geometry when a change was noticed.
    struct MarkerUpdate {
        bool box;
        // A box's lowest corner, or a sphere's centre.
        yg::DPoint3D low;
        // A box's highest corner.
        yg::DPoint3D high;
        double radius;
    };

    void Deliver(const MarkerUpdate& update) const;

    session::ReportOwner m_owner;
    yu::SmartPtr<lmkapp::BoundingMarkup> m_marker;
    std::int32_t m_markerId;
    std::deque<MarkerUpdate> m_updates;
    std::size_t m_dropped = 0;
    bool m_delivering = false;
};

}  // namespace lmplugin
