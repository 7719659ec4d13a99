// The instances of the loaded model: loading, visibility, colour, location, name and the
// selection, with the lookups that find an instance, its shape in the scene, the plug-in
// interface and the selection interface.

#include "lmkapp/instance.h"
#include "lmkapp/shape_instance.h"
#include "lmkapp/tree.h"
#include "session/manager/plugin_manager_impl.h"
#include "session/plugin_actions.h"

namespace lmplugin {

// Asks the world for its tree on every call and keeps neither tree nor instance, so callers must
// test the handle: it is null while there is no world or no tree.
yu::SmartPtr<lmkapp::Instance> LmPluginManagerImpl::FindInstance(const yu::Symbol& instanceId) {
    const auto tree = m_world ? m_world->GetTree() : yu::SmartPtr<lmkapp::Tree>();
    return tree ? tree->FindInstance(instanceId) : yu::SmartPtr<lmkapp::Instance>();
}

// The scene's answer is not read: the handle it gives back says as much.
yu::SmartPtr<lmkapp::ShapeInstance> LmPluginManagerImpl::FindShapeInstance(
    const yu::Symbol& instanceId) {
    yu::SmartPtr<lmkapp::ShapeInstance> shape;
    const auto scene = GetShapeScene();
    // The tree is searched only once a scene is there. A set instance therefore implies a set
    // scene, which is why the call below tests the instance alone.
    const auto instance = scene ? FindInstance(instanceId) : yu::SmartPtr<lmkapp::Instance>();
    if (instance) {
        scene->GetShapeInstance(instance, shape);
    }
    return shape;
}

yu::SmartPtr<lmkapp::PluginAPI> LmPluginManagerImpl::GetPluginApi() {
    if (!m_embeddedControl) {
        return yu::SmartPtr<lmkapp::PluginAPI>();
    }
    const auto web = m_embeddedControl->GetWebInterface();
    // The cast gives null both for an absent web interface and for one of another type, so callers
    // have a single case to test. The local handle lives until the returned one is built.
    return yu::SmartPtr<lmkapp::PluginAPI>(dynamic_cast<lmkapp::PluginAPI*>(web.get()));
}

// A missing link is asked for again next time; a found interface is kept.
yu::SmartPtr<lmkapp::SelectionIf> LmPluginManagerImpl::GetSelectionIf() {
    if (!m_selectionIf) {
        if (const auto api = GetPluginApi()) {
            m_selectionIf = api->GetSelectionIf();
        }
    }
    return m_selectionIf;
}

// Two objects are needed: the world's tree turns the id into an instance, and the embedded control
// does the loading. An id that finds no instance is ignored without a report.
void LmPluginManagerImpl::LoadInstance(const yu::Symbol& instanceId, bool flag) {
    if (!m_embeddedControl) {
        return;
    }
    if (const auto instance = FindInstance(instanceId)) {
        m_embeddedControl->LoadInstance(instance, flag);
    }
}

void LmPluginManagerImpl::UnloadInstance(const yu::Symbol& instanceId, bool flag) {
    if (!m_embeddedControl) {
        return;
    }
    if (const auto instance = FindInstance(instanceId)) {
        m_embeddedControl->UnloadInstance(instance, flag);
    }
}

// Unlike loading, hiding and showing hand the id straight to the embedded control, so they need
// neither the world nor its tree here. The second argument tells this instance alone (false) from
// the variant that takes in its descendants (true).
void LmPluginManagerImpl::HideInstance(const yu::Symbol& instanceId) {
    if (m_embeddedControl) {
        m_embeddedControl->HideInstance(instanceId, false);
    }
}

void LmPluginManagerImpl::ShowInstance(const yu::Symbol& instanceId) {
    if (m_embeddedControl) {
        m_embeddedControl->ShowInstance(instanceId, false);
    }
}

void LmPluginManagerImpl::HideInstanceAndDescendants(const yu::Symbol& instanceId) {
    if (m_embeddedControl) {
        m_embeddedControl->HideInstance(instanceId, true);
    }
}

void LmPluginManagerImpl::ShowInstanceAndDescendants(const yu::Symbol& instanceId) {
    if (m_embeddedControl) {
        m_embeddedControl->ShowInstance(instanceId, true);
    }
}

void LmPluginManagerImpl::ResetInstanceLocation(const yu::Symbol& instanceId) {
    if (const auto shape = FindShapeInstance(instanceId)) {
        shape->RestoreLocation(0);
    }
}

void LmPluginManagerImpl::SetInstanceColor(const yu::Symbol& instanceId, const yu::Symbol& color) {
    // One instance is coloured as a list of one, so single and multiple colouring share one path.
    SetInstancesColor({instanceId}, false, color);
}

bool LmPluginManagerImpl::InstanceVisible(const yu::Symbol& instanceId) {
    const auto shape = FindShapeInstance(instanceId);
    // False also covers a missing scene and an id without a shape, so it does not prove that the
    // instance is hidden.
    return shape && shape->IsVisible();
}

// The viewer's text counts only when it says it found the location.
yu::Symbol LmPluginManagerImpl::GetInstanceLocation(const yu::Symbol& instanceId) {
    const auto api = GetPluginApi();
    yu::Symbol location;
    return api && api->GetPartLocation(instanceId, location) ? location : yu::Symbol::EMPTY;
}

yu::Symbol LmPluginManagerImpl::GetInstanceName(const yu::Symbol& instanceId) {
    const auto instance = FindInstance(instanceId);
    // An empty text can mean that the id was not found.
    return instance ? instance->GetName() : yu::Symbol::EMPTY;
}

// The selection is read at once and handed to the owner within this call, with the request id
// passed back unchanged to match the answer to its request. Without a module the owner gets no
// callback.
void LmPluginManagerImpl::GetCurrentSelection(unsigned int requestId) {
    const auto module = GetWebApiModule();
    if (!module) {
        return;
    }
    const yu::Symbol selection = module->GetCurrentSelection();
    if (m_actions != nullptr) {
        m_actions->OnCurrentSelection(selection, requestId);
    }
}

}  // namespace lmplugin
