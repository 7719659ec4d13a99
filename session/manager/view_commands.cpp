// The camera and the 3D view: zoom, viewing mode and projection, view location and spin centre
// as texts, navigation and interaction modes, sheets and the print grab.

#include <sstream>

#include "session/manager/plugin_manager_impl.h"
#include "yg/dmat44.h"
#include "yg/location.h"
#include "yp/tracer.h"

namespace lmplugin {

namespace {

const yp::LMTracer kTracer("lmplugin", "LmPluginManager");

// The value that zoom operations pass on: 0 stands for -1.
std::int32_t ZoomValue(long value) {
    return value == 0 ? -1 : static_cast<std::int32_t>(value);
}

}  // namespace

yu::SmartPtr<lmkapp::ShapeScene> LmPluginManagerImpl::GetShapeScene() {
    return m_world ? m_world->GetFirstShapeScene() : yu::SmartPtr<lmkapp::ShapeScene>();
}

yu::SmartPtr<lmkapp::ShapeView> LmPluginManagerImpl::GetActiveShapeView() {
    if (!m_world) {
        return yu::SmartPtr<lmkapp::ShapeView>();
    }
    const auto view = m_world->GetActiveView();
    return yu::SmartPtr<lmkapp::ShapeView>(dynamic_cast<lmkapp::ShapeView*>(view.get()));
}

void LmPluginManagerImpl::ZoomToAllDefault() {
    if (const auto module = GetWebApiModule()) {
        module->ZoomToAll(0);
    }
}

void LmPluginManagerImpl::ZoomToAll(long duration) {
    if (const auto module = GetWebApiModule()) {
        module->ZoomToAll(ZoomValue(duration));
    }
}

void LmPluginManagerImpl::ZoomToSelectedDefault() {
    if (const auto module = GetWebApiModule()) {
        module->ZoomToSelected(0);
    }
}

void LmPluginManagerImpl::ZoomToSelected(long duration) {
    if (const auto module = GetWebApiModule()) {
        module->ZoomToSelected(ZoomValue(duration));
    }
}

// The mode is kept in the block whatever it is; only the two known projections reach the viewer.
void LmPluginManagerImpl::SetViewingMode(const yu::Symbol& mode) {
    m_pluginParams.viewingmode = mode;
    if (!m_embeddedControl) {
        return;
    }
    if (mode == "orthographic") {
        m_embeddedControl->SetViewingMode(1);
    } else if (mode == "perspective") {
        m_embeddedControl->SetViewingMode(0);
    }
}

yu::Symbol LmPluginManagerImpl::GetViewOrientation() {
    const auto view = GetActiveShapeView();
    if (!view) {
        return yu::Symbol::EMPTY;
    }
    if (view->IsOrthographic()) {
        return yu::Symbol("orthographic");
    }
    return view->IsPerspective() ? yu::Symbol("perspective") : yu::Symbol::EMPTY;
}

// A view switched to perspective for the first time is zoomed to show everything.
void LmPluginManagerImpl::SetViewOrientation(const yu::Symbol& projection) {
    const auto view = GetActiveShapeView();
    if (!view) {
        return;
    }
    if (projection == "orthographic") {
        view->SetOrthographicProjection(1.0);
    } else if (projection == "perspective") {
        const bool invoked = view->GetPerspectiveInvoked();
        view->SetPerspectiveProjection(60.0);
        if (!invoked) {
            view->ZoomAll(yu::SmartPtr<lmkapp::AsyncEventIf>());
        }
    }
}

double LmPluginManagerImpl::GetOrthographicWidth() {
    double width = 0.0;
    if (const auto view = GetActiveShapeView()) {
        view->GetOrthographicProjection(width);
    }
    return width;
}

double LmPluginManagerImpl::GetPerspectiveHFOV() {
    double angle = 0.0;
    if (const auto view = GetActiveShapeView()) {
        view->GetPerspectiveProjection(angle);
    }
    return angle;
}

void LmPluginManagerImpl::SetOrthographicWidth(double width) {
    if (const auto view = GetActiveShapeView()) {
        view->SetOrthographicProjection(width);
    }
}

void LmPluginManagerImpl::SetPerspectiveHFOV(double angle) {
    if (const auto view = GetActiveShapeView()) {
        view->SetPerspectiveProjection(angle);
    }
}

// The view's transform as 16 numbers separated by blanks, as a stream writes doubles.
yu::Symbol LmPluginManagerImpl::GetViewLocation() {
    const auto view = GetActiveShapeView();
    if (!view) {
        return yu::Symbol::EMPTY;
    }
    yg::Location location;
    view->GetLocation(location);
    double elements[16];
    location.GetXform().Get(elements);
    std::ostringstream text;
    for (int i = 0; i < 16; ++i) {
        text << (i == 0 ? "" : " ") << elements[i];
    }
    return text ? yu::Symbol(text.str()) : yu::Symbol::EMPTY;
}

// 16 numbers set the location at once; followed by a flag, a time and a mode they make the view
// fly there instead.
void LmPluginManagerImpl::SetViewLocation(const yu::Symbol& locationText) {
    if (locationText.length() == 0) {
        return;
    }
    const auto view = GetActiveShapeView();
    if (!view) {
        return;
    }
    std::istringstream text(locationText.str());
    double elements[16];
    for (double& element : elements) {
        if (!(text >> element)) {
            kTracer(yp::TraceType::Error, "Failed to parse location: %s\n",
                    locationText.safe_c_str());
            return;
        }
    }
    const yg::Location location{yg::DMat44(elements)};
    std::int32_t fly = 0;
    double duration = 0.0;
    std::uint32_t mode = 0;
    if (text >> fly >> duration >> mode) {
        view->FlyToLocation(location, duration, fly == 1, mode);
    } else {
        view->SetLocation(location);
    }
}

// The spin centre's three coordinates, each followed by a blank.
yu::Symbol LmPluginManagerImpl::GetSpinCenter() {
    const auto view = GetActiveShapeView();
    if (!view) {
        return yu::Symbol::EMPTY;
    }
    yg::DPoint3D centre;
    view->GetSpinCenter(centre);
    std::ostringstream text;
    text << centre.x << " " << centre.y << " " << centre.z << " ";
    return text ? yu::Symbol(text.str()) : yu::Symbol::EMPTY;
}

// The host's names of two interaction modes differ from the viewer's.
void LmPluginManagerImpl::SetMode(const yu::Symbol& mode) {
    if (!m_embeddedControl) {
        return;
    }
    if (mode == "translate") {
        m_embeddedControl->SetMode(yu::Symbol("translation"));
    } else if (mode == "zoomtowindow") {
        m_embeddedControl->SetMode(yu::Symbol("flytorectangle"));
    } else {
        m_embeddedControl->SetMode(mode);
    }
}

bool LmPluginManagerImpl::PrepareForPrint(const yu::Symbol& file, long width, long height) {
    if (!m_embeddedControl) {
        return false;
    }
    return m_embeddedControl->SaveScreenGrab(yu::Symbol("bmp"), width, height, file);
}

}  // namespace lmplugin
