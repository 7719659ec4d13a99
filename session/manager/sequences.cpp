// The sequence, animation and item commands are forwards of the manager's table; the one
// operation written here asks the viewer nothing.

#include "session/manager/plugin_manager_impl.h"

namespace lmplugin {

// The viewer has no such request: the host's values are accepted and dropped, with or without a
// viewer.
void LmPluginManagerImpl::PlayAnimation(const yu::Symbol&, bool, double, double, bool) {}

}  // namespace lmplugin
