/*
 * Holds the built-in scenario as text in the scenario language. Its rules depend on one another:
 * the plugin kept when RegisterPluginIf arrives is the object that FileOpen later calls with
 * LoadComplete, so the registration has to come first.
 */
#include "scenario_parser.h"

namespace viewer {

const char* DefaultScenarioText() {
    // The raw literal keeps quotes and line breaks as written, so an edit must not put a closing
    // parenthesis directly before a double quote, which would end the text early.
    return R"(# From launch to "load complete".
object kernel lmkapp::Kernel
object loader lmloader::RemoteIf
object control lmkapp::EmbeddedControl
object webapi webapi::WebApiModule
object world lmkapp::World
object window lmkapp::Window
object window2 lmkapp::Window
object view lmkapp::ShapeView

# The library polls for the kernel until it is published.
at start
    publish kernel "{id}"
    publish webapi "WebApiModuleThread-{id}"
end

answer kernel GetRemoteInterface -> @loader
answer kernel GetEmbeddedControl -> @control

on loader RegisterProtocolHandler
    keep protocol $1
end

# Once the plug-in handler is registered, the user interface is attached.
on control RegisterPluginIf
    keep plugin $0
    call plugin OnGuiAttached
end

answer control GetWorld -> @world
answer world CreateParentWindow__Im__IS__Ib -> @window
answer world CreateSecondaryWindow -> @window2

# Initialise is answered first, then completed.
on control Initialise
    wait 0
    call $0 OnComplete 0
end

on control FileOpen
    call $7 OnComplete 0
    call plugin LoadComplete
end

answer control GetEmbedWindow -> 0
answer world GetActiveView -> @view

on control Shutdown
    exit 0
end
)";
}

}  // namespace viewer
