// Bounding-box and sphere markers that the host places in the first shape scene, known to the
// host by ids; a draggable marker reports its changes through a marker observer.

#include <algorithm>
#include <limits>

#include "session/manager/hex_colour.h"
#include "session/manager/plugin_manager_impl.h"
#include "yg/dbox.h"

namespace lmplugin {

namespace {

// The last marker id given, one counter per kind, shared by every manager of the process: the
// first marker of each kind gets 1, and no id is given twice.
std::atomic<std::int32_t> s_lastBoxId{0};
std::atomic<std::int32_t> s_lastSphereId{0};

// The entry of a host's id, or the table's end for an id outside 32 bits or not held.
template <class Table>
auto FindMarker(Table& table, long id) {
    const auto key = static_cast<std::int32_t>(id);
    return key == id ? table.find(key) : table.end();
}

// The marker of a host's id, or null for an id the table does not hold.
template <class Table>
yu::SmartPtr<lmkapp::BoundingMarkup> FindMarkup(const Table& table, long id) {
    const auto found = FindMarker(table, id);
    return found == table.end() ? yu::SmartPtr<lmkapp::BoundingMarkup>() : found->second.markup;
}

yg::Color MarkerColour(const yu::Symbol& text) {
    return yg::Color(static_cast<std::uint32_t>(ReadHexColour(text)));
}

// The viewer takes a transparency as a float; a host's value beyond its range becomes the
// nearest one.
float Transparency(double value) {
    constexpr double kLargest = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(value, -kLargest, kLargest));
}

}  // namespace

long LmPluginManagerImpl::CreateBoundingBox(double x1, double y1, double z1, double x2, double y2,
                                            double z2, const yu::Symbol& color, double transparency,
                                            bool draggable) {
    const auto scene = GetShapeScene();
    if (!scene) {
        return -1;
    }
    const yg::DBox box(yg::DPoint3D(x1, y1, z1), yg::DPoint3D(x2, y2, z2));
    return AddMarker(m_boxMarkers, s_lastBoxId,
                     scene->CreateBoundingBoxMarkup(box.GetCenter(), box.GetSize()), color,
                     transparency, draggable);
}

long LmPluginManagerImpl::CreateSphere(double x, double y, double z, double radius,
                                       const yu::Symbol& color, double transparency,
                                       bool draggable) {
    const auto scene = GetShapeScene();
    if (!scene) {
        return -1;
    }
    return AddMarker(m_sphereMarkers, s_lastSphereId,
                     scene->CreateBoundingSphereMarkup(yg::DPoint3D(x, y, z), radius), color,
                     transparency, draggable);
}

std::int32_t LmPluginManagerImpl::AddMarker(MarkerTable& table, std::atomic<std::int32_t>& lastId,
                                            const yu::SmartPtr<lmkapp::BoundingMarkup>& markup,
                                            const yu::Symbol& color, double transparency,
                                            bool draggable) {
    if (!markup) {
        return -1;
    }
    markup->SetColor(MarkerColour(color));
    markup->SetTransparency(Transparency(transparency));
    markup->SetDraggable(draggable);
    const std::int32_t id = ++lastId;
    table[id].markup = markup;
    if (draggable) {
        const auto observer = Managed(new MarkerObserver(Owner(), markup, id));
        std::int32_t first = 0;
        std::int32_t second = 0;
        observer->GetIdentity(first, second);
        markup->RegisterObserver(first, second);
        table[id].observer = observer;
    }
    return id;
}

// The whole box is sent again: an empty colour text sends the colour 0, and every transparency
// goes as it is.
void LmPluginManagerImpl::UpdateBoundingBox(long id, double x1, double y1, double z1, double x2,
                                            double y2, double z2, const yu::Symbol& color,
                                            double transparency) {
    if (!GetShapeScene()) {
        return;
    }
    const yg::DBox box(yg::DPoint3D(x1, y1, z1), yg::DPoint3D(x2, y2, z2));
    if (const auto markup = FindMarkup(m_boxMarkers, id)) {
        markup->UpdateMarkup(box.GetCenter(), box.GetSize(), MarkerColour(color),
                             Transparency(transparency));
    }
}

// An empty colour text keeps the colour, and a transparency of -1 keeps the transparency.
void LmPluginManagerImpl::UpdateSphere(long id, double x, double y, double z, double radius,
                                       const yu::Symbol& color, double transparency) {
    if (!GetShapeScene()) {
        return;
    }
    const auto markup = FindMarkup(m_sphereMarkers, id);
    if (!markup) {
        return;
    }
    markup->SetCenter(yg::DPoint3D(x, y, z));
    markup->SetRadius(radius);
    if (color.length() != 0) {
        markup->SetColor(MarkerColour(color));
    }
    if (transparency != -1.0) {
        markup->SetTransparency(Transparency(transparency));
    }
}

void LmPluginManagerImpl::DeleteBoundingBox(long id) {
    DeleteMarker(m_boxMarkers, id);
}

void LmPluginManagerImpl::DeleteSphere(long id) {
    DeleteMarker(m_sphereMarkers, id);
}

// The marker's observer is unregistered before the marker leaves the scene. Ids are not
// reused.
void LmPluginManagerImpl::DeleteMarker(MarkerTable& table, long id) {
    const auto scene = GetShapeScene();
    const auto found = FindMarker(table, id);
    if (!scene || found == table.end()) {
        return;
    }
    const Marker marker = found->second;
    table.erase(found);
    if (marker.observer) {
        std::int32_t first = 0;
        std::int32_t second = 0;
        marker.observer->GetIdentity(first, second);
        marker.markup->UnregisterObserver(first, second);
    }
    scene->RemoveMarkup(marker.markup);
}

}  // namespace lmplugin
