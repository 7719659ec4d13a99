// The default scenario takes a control from launch to "load complete": here this test plays the
// library's part of the road, step by step.

#include <chrono>

#include "interface_tables.h"
#include "lmkapp/embedded_control.h"
#include "lmkapp/kernel.h"
#include "lmkapp/shape_view.h"
#include "lmkapp/window.h"
#include "lmkapp/world.h"
#include "lmloader/remote_if.h"
#include "peer_call.h"
#include "test_servants.h"
#include "value_text.h"
#include "viewer_fixture.h"
#include "webapi/web_api_module.h"

namespace viewer {
namespace {

using std::chrono::milliseconds;

Value HandleOf(const yu::SmartPtr<StandInObject>& servant) {
    Value value;
    value.type = {remoting::ValueKind::Handle, false, servant->Interface().name};
    value.handle = servant;
    return value;
}

Value TextOf(const char* text) {
    Value value = ScalarValue(remoting::ValueKind::String);
    value.text = text;
    return value;
}

// Calls the method that selector names on the viewer's object behind a proxy, with values made
// here (for handles of servants that are not of the interface's class).
template <class Interface>
void Send(const yu::SmartPtr<Interface>& proxy, const char* selector,
          const std::vector<Value>& inputs) {
    CallPeer(*dynamic_cast<yom::ProxyObject*>(proxy.get()),
             ResolveMethod(*FindInterface(Interface::InterfaceName().str()), selector), inputs);
}

TEST_F(ViewerTest, TheDefaultScenarioGoesFromLaunchToLoadComplete) {
    Start("", {"-thumbnail", "-nofontpreload", "-temp", "/tmp/Orvek-x"});
    ServantRecorder recorder(m_host);

    // 1. The kernel and the web-API module are published under the window id.
    const auto kernel = Published<lmkapp::Kernel>(kWindowId);
    ASSERT_TRUE(kernel);
    EXPECT_TRUE(Published<webapi::WebApiModule>(std::string("WebApiModuleThread-") + kWindowId));

    // 2. ConnectToLM: the loader interface, the protocol handler, the embedded control and the
    // plug-in handler; the viewer then reports its user interface attached.
    const yu::SmartPtr<lmloader::RemoteIf> remote = kernel->GetRemoteInterface();
    ASSERT_TRUE(remote);
    const auto protocol = recorder.Servant("protocol", "lmloader::ProtocolHandlerIf");
    Send(remote, "RegisterProtocolHandler", {TextOf("http:https"), HandleOf(protocol)});
    const yu::SmartPtr<lmkapp::EmbeddedControl> control = kernel->GetEmbeddedControl();
    ASSERT_TRUE(control);
    const auto plugin = recorder.Servant("plugin", "lmplugin::PluginHandlerIf");
    Send(control, "RegisterPluginIf", {HandleOf(plugin)});
    ASSERT_TRUE(recorder.WaitForCalls("plugin", 1, kTimeoutMs));
    EXPECT_EQ(recorder.Calls("plugin").at(0), "OnGuiAttached");

    // 3. InitialiseGui: the world, its settings and the parent window, then the initialisation,
    // completed once answered.
    const yu::SmartPtr<lmkapp::World> world = control->GetWorld();
    ASSERT_TRUE(world);
    world->SetAutoLoadOptions("");
    world->SetLocale("en");
    EXPECT_TRUE(world->CreateParentWindow(0x12345678, "plugin window", true));
    world->SetUsersName("");
    yu::SmartPtr<CompletionServant> initialised(new CompletionServant());
    ASSERT_TRUE(m_host.Root().ManageObject(initialised.get()));
    control->Initialise(initialised);
    ASSERT_TRUE(ServeUntil(
        m_host, [&] { return !initialised->completions.empty(); }, kTimeoutMs));
    EXPECT_EQ(initialised->completions, std::vector<std::int32_t>{0});

    // 4. LoadContent: the open completes, and the load completes.
    yu::SmartPtr<CompletionServant> opened(new CompletionServant());
    ASSERT_TRUE(m_host.Root().ManageObject(opened.get()));
    control->FileOpen("model.ol", "", "", "", "", "", "", opened);
    ASSERT_TRUE(recorder.WaitForCalls("plugin", 2, kTimeoutMs));
    EXPECT_EQ(recorder.Calls("plugin").at(1), "LoadComplete");
    ASSERT_TRUE(ServeUntil(
        m_host, [&] { return !opened->completions.empty(); }, kTimeoutMs));
    EXPECT_EQ(opened->completions, std::vector<std::int32_t>{0});

    // 5. After the load: the embedded window and the active view, a shape view.
    EXPECT_EQ(control->GetEmbedWindow(), 0u);
    const yu::SmartPtr<lmkapp::View> view = world->GetActiveView();
    EXPECT_TRUE(dynamic_cast<lmkapp::ShapeView*>(view.get()));

    // 6. Shutdown is answered, then the viewer ends.
    control->Shutdown(0);
    EXPECT_EQ(m_viewer->WaitForExit(kTimeoutMs), 0);

    const auto lines = Log().Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().fields,
              (std::vector<std::string>{"\"-id\"", "\"00C0FFEE_3\"", "\"-embed\"", "\"-thumbnail\"",
                                        "\"-nofontpreload\"", "\"-temp\"", "\"/tmp/Orvek-x\"",
                                        "\"-log\"", QuoteText(Log().Path()), "\"-port\"",
                                        lines.front().fields.back()}));
    EXPECT_EQ(lines.back().text, "exit 0");
    EXPECT_EQ(
        LoggedCalls(),
        (std::vector<std::string>{
            "GetRemoteInterface",
            "RegisterProtocolHandler__IS__IRlmloader::ProtocolHandlerIf \"http:https\" "
            "<lmloader::ProtocolHandlerIf>",
            "GetEmbeddedControl",
            "RegisterPluginIf__IRlmplugin::PluginHandlerIf <lmplugin::PluginHandlerIf>", "GetWorld",
            "SetAutoLoadOptions__IS \"\"", "SetLocale__IS \"en\"",
            "CreateParentWindow__Im__IS__Ib 305419896 \"plugin window\" true",
            "SetUsersName__IS \"\"", "Initialise__IRlmkapp::AsyncEventIf <lmkapp::AsyncEventIf>",
            "FileOpen__IS__IS__IS__IS__IS__IS__IS__IRlmkapp::AsyncEventIf \"model.ol\" \"\" "
            "\"\" \"\" \"\" \"\" \"\" <lmkapp::AsyncEventIf>",
            "GetEmbedWindow", "GetActiveView", "Shutdown__Il 0"}));
}

}  // namespace
}  // namespace viewer
