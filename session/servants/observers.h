#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lmkapp/bounding_markup.h"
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
    // Notices kept at the most before an end notice; later additions and removals are dropped.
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

    void Append(Kind kind, const yu::Symbol& name = yu::Symbol::EMPTY,
                const yu::Symbol& type = yu::Symbol::EMPTY);
    void Deliver(const OrientationEntry& entry) const;

    session::ReportOwner m_owner;
    std::vector<OrientationEntry> m_entries;
    bool m_delivering = false;
};

// Watches one bounding-box or sphere marker: on each change notice it asks the marker for its
// geometry and reports the box's corners or the sphere's centre and radius under the marker id.
class MarkerObserver final : public yom::Observer {
  public:
    // Changes kept at the most until their time-out; later ones are dropped.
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
    std::vector<MarkerUpdate> m_updates;
    bool m_delivering = false;
};

}  // namespace lmplugin
