/*
 * Carries the manager from creation to teardown and supplies the lookup and completion tracking
 * that its other operations rest on. Remote calls get their completion from StartCompletion, which
 * keeps the servant in m_completions so that the destructor can abandon it. FindViewerObject
 * accepts objects only from the process in m_processId, so that id must be set before the first
 * lookup. Shutdown and the destructor both run DetachReporters, which therefore has to tolerate a
 * second run.
 */
#include "session/manager/plugin_manager_impl.h"

#include <algorithm>
#include <stdexcept>

#include "session/servants/plugin_handler.h"
#include "session/servants/protocol_handler.h"
#include "yp/tracer.h"
#include "yu/file_system.h"

namespace lmplugin {

namespace {

const yp::LMTracer kTracer("lmplugin", "LmPluginManager");

}  // namespace

yu::SmartPtr<LmPluginManager> LmPluginManagerImpl::Create() {
    return yu::SmartPtr<LmPluginManager>(new LmPluginManagerImpl());
}

// Nothing that the manager made reports after its end: the pending initialisation is unlinked,
// every reporter's link is cut and the servants are disconnected from the adapters before the
// adapters go, whether or not the manager was shut down.
LmPluginManagerImpl::~LmPluginManagerImpl() {
    // InitialiseGui gave the event this field's address. The completion servant owns the event, so
    // it is not deleted here.
    if (m_pendingInitialisation != nullptr) {
        m_pendingInitialisation->Unlink();
        m_pendingInitialisation = nullptr;
    }
    DetachReporters();
    for (const auto& completion : m_completions) {
        completion->Abandon();
    }
    for (const auto& request : m_propertyRequests) {
        request->Abandon();
    }
    for (const yu::Symbol& path : m_tempFiles) {
        yu::FileSystem::Unlink(path.str(), false);
        yu::FileSystem::KeepAtExit(path.str());
    }
    // Both handlers were built with raw pointers to these adapters and are still alive here, so
    // DetachReporters must have run first.
    m_protocolHandlerEvents.reset();
    m_pluginHandlerEvents.reset();
}

yu::Symbol LmPluginManagerImpl::GetObjectClass() const {
    return yu::Symbol("LmPluginManager");
}

void LmPluginManagerImpl::HandleMessage(const yom::MessagePtr&) {
    throw std::runtime_error(
        "Protocol Error:LmPluginManager::HandleMessage() recieved unexpected message");
}

yu::SmartPtr<lmkapp::EmbeddedControl>& LmPluginManagerImpl::GetEmbeddedControl() {
    return m_embeddedControl;
}

void LmPluginManagerImpl::SetConstructionFlag() {
    m_constructionFlag = true;
}

// Attach builds the module name from the window id; a published object of another type gives null.
yu::SmartPtr<webapi::WebApiModule> LmPluginManagerImpl::GetWebApiModule() {
    const auto found = FindViewerObject(webapi::WebApiModule::InterfaceName(), m_webApiModuleName);
    return yu::SmartPtr<webapi::WebApiModule>(dynamic_cast<webapi::WebApiModule*>(found.get()));
}

yu::SmartPtr<yom::ManagedObject> LmPluginManagerImpl::FindViewerObject(
    const yu::Symbol& className, const yu::Symbol& objectName) {
    // With m_processId 4120 and candidates from processes 988 and 4120, the first is traced and
    // skipped, the second returned.
    for (auto& found : GetDistinguishedObjects(className, objectName)) {
        const std::uint32_t process = found->GetPeerProcessId();
        if (m_processId != 0 && process == m_processId) {
            return found;
        }
        kTracer(yp::TraceType::Error, "Refused %s %s of process %u: the viewer is process %u",
                className.safe_c_str(), objectName.safe_c_str(), process, m_processId);
    }
    return nullptr;
}

yu::SmartPtr<lmkapp::AsyncEventIf> LmPluginManagerImpl::StartCompletion(
    std::unique_ptr<LmAsyncEvent> event) {
    const auto servant = Managed(new PluginAsyncEventIfImpl());
    servant->SetEvent(std::move(event));
    // Finished pairs are dropped on each new start: three held with two completed become one, then
    // two with the new servant.
    m_completions.erase(std::remove_if(m_completions.begin(), m_completions.end(),
                                       [](const auto& pair) { return pair->IsCompleted(); }),
                        m_completions.end());
    m_completions.push_back(servant);
    return servant;
}

// Cuts the link of every reporter to the control and disconnects both handlers' servants and
// adapters: later events, requests and completions reach nobody.
void LmPluginManagerImpl::DetachReporters() {
    // All ReportOwner copies share this pointer, so one write silences them together; after a
    // shutdown Attach does not set it again.
    if (m_ownerLink) {
        *m_ownerLink = nullptr;
    }
    if (m_protocolHandler) {
        m_protocolHandler->DetachEvents();
    }
    if (m_pluginHandler) {
        m_pluginHandler->DetachEvents();
    }
    if (m_pluginHandlerEvents) {
        m_pluginHandlerEvents->Detach();
    }
    if (m_protocolHandlerEvents) {
        m_protocolHandlerEvents->Detach();
    }
}

}  // namespace lmplugin
