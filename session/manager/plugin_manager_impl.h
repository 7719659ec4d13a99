#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "lmkapp/bounding_markup.h"
#include "lmkapp/embedded_control.h"
#include "lmkapp/kernel.h"
#include "lmkapp/orientations.h"
#include "lmkapp/plugin_api.h"
#include "lmkapp/selection_if.h"
#include "lmkapp/shape_scene.h"
#include "lmkapp/shape_view.h"
#include "lmkapp/view_state_source.h"
#include "lmkapp/window.h"
#include "lmkapp/world.h"
#include "lmloader/remote_if.h"
#include "session/events/completion_events.h"
#include "session/layout/lm_plugin_layout_window.h"
#include "session/plugin_manager.h"
#include "session/plugin_params.h"
#include "session/servants/callback_servants.h"
#include "session/servants/observers.h"
#include "session/servants/report_owner.h"
#include "webapi/web_api_module.h"
#include "yom/managed_object.h"

class LmPluginHandlerEvents;
class LmProtocolHandlerEvents;

namespace lmkapp {
class AnnoSetTable;
class Instance;
class ShapeInstance;
}  // namespace lmkapp

namespace lmloader {
class ProtocolHandler;
}

namespace lmplugin {

class PluginHandler;

// The plug-in manager of one control: attaches to the launched viewer, connects to its kernel
// and embedded control, initialises it and loads content, and turns each host command into calls
// on the viewer's remote objects. What comes back reaches the control through its reports.
// An operation whose remote object is missing does nothing and gives its empty value.
class LmPluginManagerImpl final : public LmPluginManager, public yom::ManagedObject {
  public:
    static yu::SmartPtr<LmPluginManager> Create();

    ~LmPluginManagerImpl() override;

    yu::Symbol GetObjectClass() const override;
    // The manager accepts no messages of its own.
    void HandleMessage(const yom::MessagePtr& message) override;

#include "session/plugin_manager_operations.inc"

  private:
    LmPluginManagerImpl() = default;

    // The viewer's web-API module, looked up again on every use; null when not published.
    yu::SmartPtr<webapi::WebApiModule> GetWebApiModule();
    // The object that the launched viewer's process (m_processId) published under the name, as
    // the system names the process of each publisher: another process's is refused (traced),
    // and with no process id set none is taken.
    yu::SmartPtr<yom::ManagedObject> FindViewerObject(const yu::Symbol& className,
                                                      const yu::Symbol& objectName);
    yu::SmartPtr<lmkapp::ShapeScene> GetShapeScene();
    yu::SmartPtr<lmkapp::ShapeView> GetActiveShapeView();

    // The owner to hand to everything that reports back.
    session::ReportOwner Owner() const {
        return session::ReportOwner(m_ownerLink);
    }
    // A completion pair for one asynchronous remote call: the servant to pass as its
    // lmkapp::AsyncEventIf, owning the event.
    yu::SmartPtr<lmkapp::AsyncEventIf> StartCompletion(std::unique_ptr<LmAsyncEvent> event);
    // Takes a servant under this manager's management before it is sent to the viewer.
    template <class Servant>
    yu::SmartPtr<Servant> Managed(Servant* servant);

    void ConnectHandlers();
    void CreateViewerWindows();
    yu::Symbol SourceToOpen();
    std::string ExpandEnvironmentReference(const std::string& source);
    void DetachReporters();

    PluginParams m_pluginParams;
    HWND m_hWnd = nullptr;
    yu::Symbol m_windowName;
    yu::Symbol m_windowId;
    LmPluginActions* m_actions = nullptr;
    yu::SmartPtr<lmloader::RemoteIf> m_remoteIf;
    yu::SmartPtr<lmkapp::EmbeddedControl> m_embeddedControl;
    std::unique_ptr<LmProtocolHandlerEvents> m_protocolHandlerEvents;
    std::unique_ptr<LmPluginHandlerEvents> m_pluginHandlerEvents;
    yu::SmartPtr<PluginHandler> m_pluginHandler;
    yu::SmartPtr<lmloader::ProtocolHandler> m_protocolHandler;
    yu::SmartPtr<lmkapp::Kernel> m_kernel;
    yu::SmartPtr<lmkapp::World> m_world;
    std::list<yu::Symbol> m_tempFiles;
    yu::SmartPtr<lmkapp::Window> m_parentWindow;
    // The split-pane layout ("splitwindow=" in configoptions): the viewer's parent window in the
    // first pane, its secondary window in the second.
    LmPluginLayoutWindow m_layoutWindow;
    bool m_splitWindow = false;
    yu::SmartPtr<lmkapp::Window> m_secondaryWindow;
    bool m_constructionFlag = false;
    bool m_stopped = false;
    long m_width = 0;
    long m_height = 0;
    std::uint32_t m_processId = 0;
    yu::Symbol m_webApiModuleName;
    InitialisationEvent* m_pendingInitialisation = nullptr;
    // The link to m_actions that every reporter shares; cut at shutdown and at the end.
    std::shared_ptr<LmPluginActions*> m_ownerLink;
    // Completion pairs not known to be completed yet; abandoned at the end.
    std::vector<yu::SmartPtr<PluginAsyncEventIfImpl>> m_completions;
    // Property requests not known to be delivered yet; abandoned at the end.
    std::vector<yu::SmartPtr<lmkapp::PropertyRequestImpl>> m_propertyRequests;

    // Captures and transfers, annotations, instances and selection (captures.cpp,
    // annotations.cpp, instances.cpp).

    // The tree's instance of an id; null without a world, a tree or such an instance.
    yu::SmartPtr<lmkapp::Instance> FindInstance(const yu::Symbol& instanceId);
    // The first shape scene's instance of an id; null when a link of the chain is missing.
    yu::SmartPtr<lmkapp::ShapeInstance> FindShapeInstance(const yu::Symbol& instanceId);
    // The viewer's selection interface, kept once found; null without an embedded control.
    yu::SmartPtr<lmkapp::SelectionIf> GetSelectionIf();
    // The embedded control's web interface as the plug-in interface, asked for on every use.
    yu::SmartPtr<lmkapp::PluginAPI> GetPluginApi();
    // Reports a view capture's end to the control when the transfer names a pending capture,
    // and forgets the capture; false for any other transfer.
    bool SettleCapture(const yu::Symbol& transferId, const char* status);
    // The viewer is gone: every capture it had still to save or the host still to upload is
    // reported failed, as one that cannot start is.
    void FailPendingCaptures();
    // Where the host's transfer reports for the viewer go; null once stopped.
    LmProtocolHandlerEvents* ViewerTransfers() const;
    // Starts one change of the annotation-set table with its completion pair; without a table
    // the change is reported failed at once.
    void ChangeAnnoSetTable(
        const char* eventName, const yu::Symbol& annotationName,
        const std::function<void(lmkapp::AnnoSetTable&, const yu::SmartPtr<lmkapp::AsyncEventIf>&)>&
            change);
    // View captures waiting for the host's upload report: request name to request id.
    std::map<yu::Symbol, std::uint32_t> m_pendingCaptures;
    // The request names of those that failed in the viewer (and were reported then).
    std::shared_ptr<std::set<yu::Symbol>> m_failedCaptures =
        std::make_shared<std::set<yu::Symbol>>();
    yu::SmartPtr<lmkapp::SelectionIf> m_selectionIf;

    // Properties, trees, view states, orientations and markers (properties.cpp,
    // tree_commands.cpp, view_states.cpp, markers.cpp).

    // A marker the host placed, with the observer of its changes when it is draggable.
    struct Marker {
        yu::SmartPtr<lmkapp::BoundingMarkup> markup;
        yu::SmartPtr<MarkerObserver> observer;
    };
    using MarkerTable = std::map<std::int32_t, Marker>;
    // The world's orientations, asked for once found; null without a world or orientations.
    yu::SmartPtr<lmkapp::Orientations> FindOrientations();
    // Sets a new marker up and enters it in the table under the next id of the counter; -1 for a
    // null marker, which consumes no id.
    std::int32_t AddMarker(MarkerTable& table, std::atomic<std::int32_t>& lastId,
                           const yu::SmartPtr<lmkapp::BoundingMarkup>& markup,
                           const yu::Symbol& color, double transparency, bool draggable);
    void DeleteMarker(MarkerTable& table, long id);

    // The view states of the last listing, in visiting order.
    std::vector<yu::SmartPtr<lmkapp::ViewStateSource>> m_viewStates;
    yu::SmartPtr<lmkapp::Orientations> m_orientations;
    yu::SmartPtr<OrientationObserver> m_orientationObserver;
    // The tree observer registered under each of the host's request ids.
    std::map<std::uint32_t, yu::SmartPtr<webapi::TreeObserverImpl>> m_treeObservers;
    MarkerTable m_boxMarkers;
    MarkerTable m_sphereMarkers;
};

template <class Servant>
yu::SmartPtr<Servant> LmPluginManagerImpl::Managed(Servant* servant) {
    yu::SmartPtr<Servant> handle(servant);
    ManageObject(servant);
    return handle;
}

}  // namespace lmplugin
