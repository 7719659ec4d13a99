// Instance properties and the structure's property groups: values asked for one instance or for
// many (answered later through a property request), the listing of the groups and their loading.

#include <algorithm>

#include "lmkapp/instance.h"
#include "lmkapp/structure.h"
#include "lmkapp/tree.h"
#include "session/manager/plugin_manager_impl.h"
#include "session/manager/report_listing.h"

namespace lmplugin {

namespace {

// The embedded control's answer to a property request; the operations give it in every case.
constexpr int kPropertyRequestAnswer = -1;

}  // namespace

yu::Symbol LmPluginManagerImpl::GetPropertyValue(const yu::Symbol& instanceId,
                                                 const yu::Symbol& group, const yu::Symbol& name) {
    const auto instance = FindInstance(instanceId);
    return instance ? instance->GetProperty(group, name) : yu::Symbol::EMPTY;
}

// The values reach the host as plug-in handler events, if the viewer sends any.
int LmPluginManagerImpl::GetProperties(const std::vector<yu::Symbol>& instanceIds,
                                       const yu::Symbol& a, const yu::Symbol& b) {
    if (m_embeddedControl) {
        m_embeddedControl->GetPropertyValue(instanceIds, a, b, 1);
    }
    return kPropertyRequestAnswer;
}

int LmPluginManagerImpl::GetProperty(const yu::Symbol& name) {
    if (m_embeddedControl) {
        m_embeddedControl->GetProperty(name);
    }
    return kPropertyRequestAnswer;
}

// The results come later through a property request, which reports them with the request id.
void LmPluginManagerImpl::GetAllPropertyValues(const std::vector<yu::Symbol>& instanceIds,
                                               bool flag, unsigned int requestId) {
    const auto api = GetPluginApi();
    if (!api) {
        return;
    }
    const auto request = Managed(new lmkapp::PropertyRequestImpl());
    request->SetOwner(Owner());
    m_propertyRequests.erase(std::remove_if(m_propertyRequests.begin(), m_propertyRequests.end(),
                                            [](const auto& held) { return held->IsReleased(); }),
                             m_propertyRequests.end());
    m_propertyRequests.push_back(request);
    api->GetAllPropertyValues(instanceIds, static_cast<std::int32_t>(requestId), flag, request);
}

// The structure hands every group to the visitor before its Visit answers; each is then asked
// for its name and whether it is loaded. A null group from the viewer is passed over.
void LmPluginManagerImpl::ListPropertyGroups() {
    if (!m_world) {
        return;
    }
    const auto structure = m_world->GetStructure();
    if (!structure) {
        return;
    }
    const auto visitor = Managed(new lmkapp::PropertyGroupInfoVisitorImpl());
    structure->Visit(visitor);
    const std::vector<yu::SmartPtr<lmkapp::PropertyGroupInfo>> groups = visitor->TakeItems();
    const session::ReportOwner owner = Owner();
    ReportListing(
        owner, &LmPluginActions::OnBeginGroupProperties, groups,
        [&owner](const yu::SmartPtr<lmkapp::PropertyGroupInfo>& group) {
            if (!group) {
                return;
            }
            const yu::Symbol name = group->GetName();
            const bool loaded = group->IsLoaded();
            if (LmPluginActions* const receiver = owner.Get()) {
                receiver->OnPropertyGroup(name, loaded);
            }
        },
        &LmPluginActions::OnEndGroupProperties);
}

void LmPluginManagerImpl::LoadPropertyGroup(const yu::Symbol& group) {
    if (!m_world) {
        return;
    }
    if (const auto tree = m_world->GetTree()) {
        tree->LoadPropertyGroup(
            group, StartCompletion(std::make_unique<PropertyGroupEvent>(Owner(), group)));
    }
}

}  // namespace lmplugin
