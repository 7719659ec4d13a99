#pragma once

#include <string>

#include "lmkapp/async_event_if.h"
#include "lmkapp/embedded_control.h"
#include "lmkapp/zeda_engine.h"
#include "session/plugin_manager.h"
#include "session/zd_plugin_manager.h"
#include "yom/managed_object.h"
#include "yu/smart_ptr.h"
#include "yu/symbol.h"

namespace lmplugin {

// The 2D engine manager of one control. It has no channel of its own: it reaches the viewer's
// illustration engine through the embedded control of the control's plug-in manager and forwards
// most operations to it. It opens and closes illustrations itself, and keeps the home view, the
// current file, the folder that bare file names are taken from and the rotation angle that goes
// with the next open. An operation that finds no engine gives false and changes nothing; a reply
// that cannot be read throws out of the operation.
class ZdPluginManagerImpl final : public ZdPluginManager, public yom::ManagedObject {
  public:
    // pluginManager: the control's member that holds its plug-in manager, read at every use so
    // that a dropped manager reads as absent; it must outlive the 2D manager's operations.
    static yu::SmartPtr<ZdPluginManager> Create(const yu::SmartPtr<LmPluginManager>* pluginManager);

    yu::Symbol GetObjectClass() const override;
    // The manager accepts no messages of its own.
    void HandleMessage(const yom::MessagePtr& message) override;

#include "session/zd_plugin_manager_operations.inc"

  private:
    explicit ZdPluginManagerImpl(const yu::SmartPtr<LmPluginManager>* pluginManager)
        : m_pluginManagerRef(pluginManager) {}

    // The plug-in manager's embedded control, or null.
    yu::SmartPtr<lmkapp::EmbeddedControl> FindEmbeddedControl() const;
    // The engine of the open illustration, looked up through the embedded control while none is
    // held; null when a link of the chain is missing, and looked up again next time.
    yu::SmartPtr<lmkapp::ZedaEngine> Engine();
    // The path to open: a bare file name is taken from the base directory; a path with a folder
    // is kept and sets the base directory.
    std::string ResolvedPath(const std::string& path);

    const yu::SmartPtr<LmPluginManager>* m_pluginManagerRef;
    yu::SmartPtr<lmkapp::ZedaEngine> m_engine;
    std::string m_baseDirectory;
    yu::Symbol m_homeFile;
    yu::Symbol m_homeFragment;
    yu::Symbol m_currentFile;
    double m_rotationAngle = 0.0;
};

}  // namespace lmplugin
