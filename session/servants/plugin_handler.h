#pragma once

#include "session/servants/plugin_handler_events.h"
#include "yom/managed_object.h"
#include "yu/smart_ptr.h"

namespace lmplugin {

// The managed object behind the viewer's plug-in handler channel: once managed it creates its
// servant, manages it and connects it to the events object.
class PluginHandler : public yom::ManagedObject {
  public:
    // events must not be null; it is not owned.
    explicit PluginHandler(PluginHandlerEvents* events);

    void OnManage() override;
    // The handler accepts no messages of its own.
    void HandleMessage(const yom::MessagePtr& message) override;

    // Disconnects the servant from the events object: later events stop at the servant.
    void DetachEvents();
    // The servant to register with the viewer; null when it could not be managed.
    const yu::SmartPtr<PluginHandlerIf>& GetHandlerIf() const { return m_handlerIf; }

  private:
    yu::SmartPtr<PluginHandlerIf> m_handlerIf;
    PluginHandlerEvents* const m_events;
};

}  // namespace lmplugin
