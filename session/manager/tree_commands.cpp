// The model tree and its annotations: the host's tree observers with the web-API module, branch
// links inserted into the structure, and the model annotations shown, hidden, listed and
// coloured.

#include "lmkapp/shape_instance.h"
#include "session/manager/hex_colour.h"
#include "session/manager/plugin_manager_impl.h"

namespace lmplugin {

// The table holds the observer registered under each request id. One registered under an id
// already in use is unregistered before its successor is registered, so none is left that the
// host cannot unregister. Without the web-API module the registered one stays; a new one is
// kept unregistered only for an id that has none.
void LmPluginManagerImpl::RegisterTreeObserver(unsigned int requestId) {
    const auto module = GetWebApiModule();
    const auto found = m_treeObservers.find(requestId);
    if (found != m_treeObservers.end()) {
        if (!module) {
            return;
        }
        module->UnRegisterTreeObserver(found->second);
    }
    const auto observer = Managed(new webapi::TreeObserverImpl());
    observer->SetOwner(Owner());
    observer->SetRequestId(requestId);
    m_treeObservers[requestId] = observer;
    if (module) {
        module->RegisterTreeObserver(observer);
    }
}

// An unregistered observer leaves the table.
void LmPluginManagerImpl::UnRegisterTreeObserver(unsigned int requestId) {
    const auto found = m_treeObservers.find(requestId);
    const auto module =
        found != m_treeObservers.end() ? GetWebApiModule() : yu::SmartPtr<webapi::WebApiModule>();
    if (!module) {
        return;
    }
    const auto observer = found->second;
    m_treeObservers.erase(found);
    module->UnRegisterTreeObserver(observer);
}

// An empty parent stands for the root, "/"; the text d is not passed on.
bool LmPluginManagerImpl::InsertBranchLink(const yu::Symbol& parent, const yu::Symbol& a,
                                           const yu::Symbol& b, const yu::Symbol& c,
                                           const yu::Symbol&, bool e, bool f) {
    if (!m_embeddedControl) {
        return false;
    }
    const yu::Symbol parentPath = parent.length() == 0 ? yu::Symbol("/") : parent;
    m_embeddedControl->InsertBranchLink(parentPath, a, b, c, e, f);
    return true;
}

// The module gives all model annotations as one text.
yu::Symbol LmPluginManagerImpl::GetModelAnnotations() {
    yu::Symbol annotations;
    if (const auto module = GetWebApiModule()) {
        module->GetAllModelAnnotations(annotations);
    }
    return annotations;
}

// One call per annotation, in the host's order.
void LmPluginManagerImpl::ShowModelAnnoations(const yu::Symbol& a,
                                              const std::vector<yu::Symbol>& b) {
    if (const auto module = GetWebApiModule()) {
        for (const yu::Symbol& annotation : b) {
            module->ShowModelAnnoations(a, annotation);
        }
    }
}

void LmPluginManagerImpl::HideModelAnnoations(const yu::Symbol& a,
                                              const std::vector<yu::Symbol>& b) {
    if (const auto module = GetWebApiModule()) {
        for (const yu::Symbol& annotation : b) {
            module->HideModelAnnoations(a, annotation);
        }
    }
}

// The colour text is read as one hexadecimal number, as a marker's is.
void LmPluginManagerImpl::SetShapeMakrupColor(const yu::Symbol& instanceId, const yu::Symbol& name,
                                              const yu::Symbol& color) {
    if (const auto shape = FindShapeInstance(instanceId)) {
        shape->OverrideModelAnnotationColor(
            name, yg::Color(static_cast<std::uint32_t>(ReadHexColour(color))));
    }
}

}  // namespace lmplugin
