#include "session/servants/observers.h"

#include <string>

#include "session/plugin_actions.h"
#include "yom/message_reader.h"

namespace lmplugin {

namespace {

// Notice kinds of the viewer's notifications.
constexpr char kOrientationBegin = 1;
constexpr char kOrientationEnd = 2;
constexpr char kOrientationAdded = 3;
constexpr char kOrientationRemoved = 4;
constexpr char kMarkerChanged = 3;

// Marker kinds as the marker's GetType answers them.
constexpr std::uint32_t kBoxMarker = 0;
constexpr std::uint32_t kSphereMarker = 1;

yu::Symbol OrientationTypeText(std::int32_t type) {
    switch (type) {
        case 0:
            return yu::Symbol("DEF");
        case 1:
            return yu::Symbol("USR");
        case 2:
            return yu::Symbol("CAD");
        default:
            return yu::Symbol::EMPTY;
    }
}

// The kind of a notification, or 0 when it has none.
char NoticeKind(yom::MessageReader& reader) {
    char kind = 0;
    return reader.GetCharValue(kind) ? kind : 0;
}

// Delivers every entry of the list once, entries appended while it runs included (a host
// callback that waits for the viewer lets new notices in), taking each off the list before it
// is delivered, then lets the list's storage go, so that an observer that stays managed holds
// nothing of a long list. A turn of the queue nested in such a wait delivers nothing: the
// running pass takes what it finds. The entries delivered.
template <class Entry, class Deliver>
std::size_t DeliverAll(std::deque<Entry>& entries, bool& delivering, Deliver deliver) {
    if (delivering) {
        return 0;
    }
    struct Pass {
        std::deque<Entry>& entries;
        bool& delivering;
        ~Pass() {
            std::deque<Entry>().swap(entries);
            delivering = false;
        }
    } pass{entries, delivering};
    delivering = true;
    std::size_t delivered = 0;
    while (!entries.empty()) {
        const Entry entry = std::move(entries.front());
        entries.pop_front();
        deliver(entry);
        ++delivered;
    }
    return delivered;
}

}  // namespace

OrientationObserver::OrientationObserver(session::ReportOwner owner) : m_owner(std::move(owner)) {}

void OrientationObserver::HandleNotification(const yom::MessagePtr& message) {
    if (!message) {
        return;
    }
    yom::MessageReader reader(message);
    const char kind = NoticeKind(reader);
    if (kind == kOrientationBegin) {
        if (m_list.KeepBegin(HasRoom())) {
            m_entries.push_back({Kind::Begin, yu::Symbol::EMPTY, yu::Symbol::EMPTY});
        }
    } else if (kind == kOrientationEnd) {
        if (m_list.KeepEnd(HasRoom(), "Orientation list")) {
            m_entries.push_back({Kind::End, yu::Symbol::EMPTY, yu::Symbol::EMPTY});
            AddSingleShotTimeout(0);
        }
    } else if (kind == kOrientationAdded || kind == kOrientationRemoved) {
        yu::Symbol name;
        reader.GetStringValue(name);
        std::int32_t type = 0;
        const yu::Symbol typeText =
            reader.GetInt32Value(type) ? OrientationTypeText(type) : yu::Symbol::EMPTY;
        if (m_list.KeepItem(HasRoom())) {
            m_entries.push_back(
                {kind == kOrientationAdded ? Kind::Add : Kind::Remove, name, typeText});
        }
    }
}

void OrientationObserver::HandleTimeoutEvent(std::int64_t) {
    DeliverAll(m_entries, m_delivering, [this](const OrientationEntry& entry) { Deliver(entry); });
}

void OrientationObserver::Deliver(const OrientationEntry& entry) const {
    LmPluginActions* const owner = m_owner.Get();
    if (owner == nullptr) {
        return;
    }
    switch (entry.kind) {
        case Kind::Begin:
            owner->OnBeginOrientation();
            break;
        case Kind::End:
            owner->OnEndOrientation();
            break;
        case Kind::Add:
            owner->OnAddOrientation(entry.name, entry.type);
            break;
        case Kind::Remove:
            owner->OnRemoveOrientation(entry.name, entry.type);
            break;
    }
}

MarkerObserver::MarkerObserver(session::ReportOwner owner,
                               yu::SmartPtr<lmkapp::BoundingMarkup> marker, std::int32_t markerId)
    : m_owner(std::move(owner)), m_marker(std::move(marker)), m_markerId(markerId) {}

// The geometry is asked for at once, so each change is reported as it was when noticed.
void MarkerObserver::HandleNotification(const yom::MessagePtr& message) {
    if (!message) {
        return;
    }
    yom::MessageReader reader(message);
    if (NoticeKind(reader) != kMarkerChanged || !m_marker) {
        return;
    }
    MarkerUpdate update{};
    const std::uint32_t type = m_marker->GetType();
    if (type == kBoxMarker) {
        const yg::DPoint3D centre = m_marker->GetCenter();
        const yg::DVec3 half = m_marker->GetDimensions() * 0.5;
        update = {true, centre - half, centre + half, 0.0};
    } else if (type == kSphereMarker) {
        const yg::DPoint3D centre = m_marker->GetCenter();
        update = {false, centre, yg::DPoint3D(), m_marker->GetRadius()};
    } else {
        return;
    }
    if (m_updates.empty() && !m_delivering) {
        AddSingleShotTimeout(0);
    }
    if (m_updates.size() < kUpdateLimit) {
        m_updates.push_back(update);
    } else {
        m_updates.back() = update;
        ++m_dropped;
    }
}

void MarkerObserver::HandleTimeoutEvent(std::int64_t) {
    const std::size_t delivered = DeliverAll(
        m_updates, m_delivering, [this](const MarkerUpdate& update) { Deliver(update); });
    if (delivered > 0 && m_dropped > 0) {
        session::TraceCut("Changes of marker " + std::to_string(m_markerId), delivered, m_dropped);
        m_dropped = 0;
    }
}

void MarkerObserver::Deliver(const MarkerUpdate& update) const {
    LmPluginActions* const owner = m_owner.Get();
    if (owner == nullptr) {
        return;
    }
    if (update.box) {
        owner->OnBoundingBoxUpdate(m_markerId, update.low.x, update.low.y, update.low.z,
                                   update.high.x, update.high.y, update.high.z);
    } else {
        owner->OnSphereUpdate(m_markerId, update.low.x, update.low.y, update.low.z, update.radius);
    }
}

}  // namespace lmplugin
