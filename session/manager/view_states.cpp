// Saved views of the loaded model: its view states, listed for the host and set on the active
// view, and its named orientations, observed and applied.

#include <iterator>

#include "lmkapp/component_node.h"
#include "lmkapp/orientation_type.h"
#include "lmkapp/structure.h"
#include "lmkapp/view_state_type.h"
#include "session/manager/plugin_manager_impl.h"
#include "session/manager/report_listing.h"

namespace lmplugin {

namespace {

// The host's texts of the view-state kinds, by kind number.
const char* const kViewStateKinds[] = {"VIEW_STATE", "EXPLODE_STATE", "ALTERNATE_REPRESENTATION",
                                       "VIEW_STATE_SECTION_CUT"};

// The viewer may answer any number; one outside the table has the empty text.
yu::Symbol ViewStateKindText(lmkapp::ViewStateType type) {
    const auto kind = static_cast<std::uint32_t>(type);
    return kind < std::size(kViewStateKinds) ? yu::Symbol(kViewStateKinds[kind])
                                             : yu::Symbol::EMPTY;
}

// The orientation kind that the host names, or false for a text of none.
bool OrientationKind(const yu::Symbol& text, lmkapp::OrientationType& kind) {
    if (text == "DEF") {
        kind = lmkapp::OrientationType::DEF;
    } else if (text == "USR") {
        kind = lmkapp::OrientationType::USR;
    } else if (text == "CAD") {
        kind = lmkapp::OrientationType::CAD;
    } else {
        return false;
    }
    return true;
}

}  // namespace

// The root node hands every view state to the visitor before its Visit answers. The listing
// reaches the host only through the reports; the result is always false. A null view state from
// the viewer is passed over and not kept.
bool LmPluginManagerImpl::ListViewStates() {
    m_viewStates.clear();
    if (!m_world) {
        return false;
    }
    const auto structure = m_world->GetStructure();
    const auto root = structure ? structure->GetRoot() : yu::SmartPtr<lmkapp::ComponentNode>();
    if (!root) {
        return false;
    }
    const auto visitor = Managed(new lmkapp::ViewStateVisitorImpl());
    root->Visit(visitor);
    std::vector<yu::SmartPtr<lmkapp::ViewStateSource>> states;
    for (const auto& state : visitor->TakeItems()) {
        if (state) {
            states.push_back(state);
        }
    }
    m_viewStates = states;
    const session::ReportOwner owner = Owner();
    ReportListing(
        owner, &LmPluginActions::OnBeginViewState, states,
        [&owner](const yu::SmartPtr<lmkapp::ViewStateSource>& state) {
            const yu::Symbol name = state->GetName();
            const yu::Symbol kind = ViewStateKindText(state->GetType());
            if (LmPluginActions* const receiver = owner.Get()) {
                receiver->OnViewState(name, kind);
            }
        },
        &LmPluginActions::OnEndViewState);
    return false;
}

// Only a view state of the last listing can be set; each is asked for its name and kind until
// one matches and an active shape view takes it.
bool LmPluginManagerImpl::SetViewState(const yu::Symbol& name, const yu::Symbol& kind) {
    if (!m_world) {
        return false;
    }
    const std::vector<yu::SmartPtr<lmkapp::ViewStateSource>> states = m_viewStates;
    for (const auto& state : states) {
        const bool sameName = state->GetName() == name;
        const yu::Symbol stateKind = ViewStateKindText(state->GetType());
        if (!sameName || stateKind.length() == 0 || stateKind != kind) {
            continue;
        }
        if (const auto view = GetActiveShapeView()) {
            view->SetViewState(state, yu::SmartPtr<lmkapp::AsyncEventIf>());
            return true;
        }
    }
    return false;
}

yu::SmartPtr<lmkapp::Orientations> LmPluginManagerImpl::FindOrientations() {
    if (m_world && !m_orientations) {
        m_orientations = m_world->GetOrientations();
    }
    return m_world ? m_orientations : yu::SmartPtr<lmkapp::Orientations>();
}

// One observer at a time: observing on while on, or off while off, changes nothing and gives
// false. The viewer's answers to the registration are not used.
bool LmPluginManagerImpl::ObserveOrientations(bool on) {
    const auto orientations = FindOrientations();
    if (!orientations || on == static_cast<bool>(m_orientationObserver)) {
        return false;
    }
    std::int32_t first = 0;
    std::int32_t second = 0;
    if (on) {
        m_orientationObserver = Managed(new OrientationObserver(Owner()));
        m_orientationObserver->GetIdentity(first, second);
        orientations->RegisterObserver(first, second);
    } else {
        m_orientationObserver->GetIdentity(first, second);
        orientations->UnregisterObserver(first, second);
        m_orientationObserver = nullptr;
    }
    return true;
}

// The active shape view is passed on also when there is none.
bool LmPluginManagerImpl::ApplyOrientation(const yu::Symbol& name, const yu::Symbol& kind) {
    const auto orientations = FindOrientations();
    lmkapp::OrientationType type = lmkapp::OrientationType::DEF;
    if (!orientations || !OrientationKind(kind, type)) {
        return false;
    }
    orientations->SetOrientation(GetActiveShapeView(), name, type);
    return true;
}

}  // namespace lmplugin
