// The road from a launched viewer to shown content, and back down: attach, kernel, connection,
// initialisation, loading and shutdown, with the window, viewable and language operations that
// belong to it.

#include <algorithm>
#include <climits>
#include <limits>
#include <string>
#include <vector>

#include "lmkapp/plugin_api.h"
#include "session/manager/hex_colour.h"
#include "session/manager/plugin_manager_impl.h"
#include "session/plugin_actions.h"
#include "session/servants/callback_servants.h"
#include "session/servants/plugin_handler.h"
#include "session/servants/protocol_handler.h"
#include "win32/windows_api.h"
#include "yom/error.h"
#include "yp/environment.h"
#include "yp/tracer.h"
#include "yu/string_split.h"

namespace lmplugin {

namespace {

const yp::LMTracer kTracer("lmplugin", "LmPluginManager");

void Info(const char* text) {
    kTracer(yp::TraceType::Info) << text;
}
void Failure(const char* text) {
    kTracer(yp::TraceType::Error) << text;
}

bool IsSet(const yu::Symbol& text) {
    return text.length() != 0;
}

// The longest URL that the shell's conversion to a path takes (INTERNET_MAX_URL_LENGTH). A
// longer file URL could not give a path that fits the path buffer anyway: it is not converted.
constexpr std::size_t kMaxFileUrlLength = 2083;

// Window handles travel as signed 64-bit values, widened by sign extension.
std::int64_t WindowValue(HWND window) {
    return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(window));
}

// The layout measures in unsigned numbers, as the host's sizes are passed on.
std::uint32_t SizeValue(long size) {
    return static_cast<std::uint32_t>(size);
}

// "splitwindow=" asks for two panes when its value, which begins one character after the "=",
// is "true" (as in splitwindow="true"); only the first occurrence counts.
bool AsksForSplitWindow(const yu::Symbol& configOptions) {
    constexpr char kKey[] = "splitwindow=";
    constexpr std::size_t kValueOffset = sizeof kKey - 1 + 1;
    const std::string text = configOptions.str();
    const auto key = text.find(kKey);
    return key != std::string::npos && text.find("true", key + kValueOffset) == key + kValueOffset;
}

}  // namespace

void LmPluginManagerImpl::SetProcessId(std::uint32_t processId) {
    m_processId = processId;
}

void LmPluginManagerImpl::SetParameters(const PluginParams& pluginParams) {
    m_pluginParams = pluginParams;
}

bool LmPluginManagerImpl::Attach(LmPluginActions* owner, HWND hwnd, const yu::Symbol& windowName,
                                 const yu::Symbol& windowId) {
    m_actions = owner;
    if (!m_ownerLink) {
        m_ownerLink = std::make_shared<LmPluginActions*>(owner);
    } else if (!m_stopped) {
        *m_ownerLink = owner;
    }
    m_hWnd = hwnd;
    m_windowName = windowName;
    m_windowId = windowId;
    m_webApiModuleName = yu::Symbol("WebApiModuleThread-" + windowId.str());
    return true;
}

bool LmPluginManagerImpl::ConnectToKernel() {
    if (!m_kernel) {
        const auto found = FindViewerObject(lmkapp::Kernel::InterfaceName(), m_windowId);
        m_kernel = yu::SmartPtr<lmkapp::Kernel>(dynamic_cast<lmkapp::Kernel*>(found.get()));
    }
    return static_cast<bool>(m_kernel);
}

// Each piece is taken once: a step that finds a piece missing answers false, and the retry goes
// on from that piece, so no second adapter is made and no handler registered twice.
bool LmPluginManagerImpl::ConnectToLM() {
    try {
        Info("LmPluginManagerImpl::ConnectToLM");
        if (!m_kernel) {
            return false;
        }
        Info("Got kernel");
        if (!m_remoteIf) {
            m_remoteIf = m_kernel->GetRemoteInterface();
            if (!m_remoteIf) {
                Failure("Failed to get the remote interface");
                return false;
            }
        }
        Info("Got remote interface");
        ConnectHandlers();
        if (!m_embeddedControl) {
            m_embeddedControl = m_kernel->GetEmbeddedControl();
            if (!m_embeddedControl) {
                Failure("Failed to get the embedded control");
                return false;
            }
            Info("Got the embedded control");
            m_embeddedControl->RegisterPluginIf(m_pluginHandler->GetHandlerIf());
        }
        return true;
    } catch (...) {
        // Any failure of the connection is retried by the start-up.
        return false;
    }
}

// The protocol handler registers itself with the viewer's loader as it is managed, before the
// plug-in handler exists.
void LmPluginManagerImpl::ConnectHandlers() {
    if (!m_protocolHandler) {
        m_protocolHandlerEvents = std::make_unique<LmProtocolHandlerEvents>(Owner());
        m_protocolHandler = yu::SmartPtr<lmloader::ProtocolHandler>(new lmloader::ProtocolHandler(
            m_protocolHandlerEvents.get(), yu::Symbol("http:https"), m_remoteIf));
        if (ManageObject(m_protocolHandler.get())) {
            Info("Managed the protocol handler");
        }
    }
    if (!m_pluginHandler) {
        m_pluginHandlerEvents = std::make_unique<LmPluginHandlerEvents>(Owner());
        m_pluginHandler =
            yu::SmartPtr<PluginHandler>(new PluginHandler(m_pluginHandlerEvents.get()));
        if (ManageObject(m_pluginHandler.get())) {
            Info("Managed the plugin handler");
        }
    }
}

void LmPluginManagerImpl::InitialiseGui() {
    if (!m_embeddedControl) {
        return;
    }
    m_world = m_embeddedControl->GetWorld();
    if (!m_world) {
        return;
    }
    kTracer(yp::TraceType::Info, "Initialise m_hWnd: %d",
            static_cast<int>(reinterpret_cast<std::intptr_t>(m_hWnd)));
    const PluginParams& params = m_pluginParams;
    m_world->SetAutoLoadOptions(params.configoptions);
    m_world->SetLocale(params.locale);
    if (AsksForSplitWindow(params.configoptions)) {
        m_splitWindow = true;
    }
    CreateViewerWindows();
    if (m_width != 0 || m_height != 0) {
        OnSize(m_width, m_height);
    }
    m_world->SetUsersName(params.username);
    m_world->SetUsersEmail(params.useremail);
    m_world->SetUsersId(params.userid);
    m_world->SetUsersTelephone(params.usertelno);
    m_world->SetSaveURL(params.saveurl);
    m_world->SetNonce(params.nonce);
    m_world->SetAppRulesUrl(params.apprulesurl);
    m_world->SetContainerOid(params.containeroid);
    if (IsSet(params.modifymarkupparam)) {
        m_embeddedControl->SetModifyMarkupParam(params.modifymarkupparam);
    }
    if (IsSet(params.configurl)) {
        m_embeddedControl->SetConfigURL(params.configurl);
    }
    if (IsSet(params.uiconfigurl)) {
        m_embeddedControl->SetUIConfigURL(params.uiconfigurl);
    }
    if (IsSet(params.helpurl)) {
        m_embeddedControl->SetHelpUrl(params.helpurl);
    }
    if (IsSet(params.urlbase)) {
        m_embeddedControl->SetUrlBase(params.urlbase);
    }
    auto event = std::make_unique<InitialisationEvent>(Owner(), &m_pendingInitialisation);
    m_pendingInitialisation = event.get();
    m_embeddedControl->Initialise(StartCompletion(std::move(event)));
}

// In split mode the viewer's two windows go into the panes of a layout of the plug-in window.
// Panes that cannot be made leave the control in one window: the viewer's window then goes
// into the plug-in window itself instead of into no window at all.
void LmPluginManagerImpl::CreateViewerWindows() {
    if (m_splitWindow) {
        m_layoutWindow.Resize(m_hWnd, SizeValue(m_width), SizeValue(m_height), false);
        if (m_layoutWindow.Create(m_hWnd, kSideBySidePanes, 50)) {
            m_parentWindow = m_world->CreateParentWindow(WindowValue(m_layoutWindow.GetFirstPane()),
                                                         m_windowName, true);
            m_secondaryWindow =
                m_world->CreateSecondaryWindow(WindowValue(m_layoutWindow.GetSecondPane()), true);
            m_layoutWindow.SetPaneWindows(m_parentWindow, m_secondaryWindow);
            return;
        }
        m_splitWindow = false;
    }
    m_parentWindow = m_world->CreateParentWindow(WindowValue(m_hWnd), m_windowName, true);
}

bool LmPluginManagerImpl::LoadContent() {
    m_viewStates.clear();
    if (!m_embeddedControl) {
        return true;
    }
    PluginParams& params = m_pluginParams;
    if (m_world) {
        if (params.thumbnail) {
            if (params.renderatstartup == "emptyshape") {
                m_world->SetForceNoBranchLinkExpansion();
            } else {
                m_world->SetForceBranchLinkExpansion();
            }
        }
        if (IsSet(params.defaultdisplaylanguages)) {
            SetDisplayLanguage(params.defaultdisplaylanguages, 0, false);
        }
    }
    if (params.getetb == "false") {
        m_embeddedControl->SetLoadETB(false);
    }
    SetBackgroundColor(params.backgroundcolor);
    SetViewingMode(params.viewingmode);
    if (IsSet(params.helpurl)) {
        m_embeddedControl->SetHelpUrl(params.helpurl);
    }
    if (IsSet(params.sourceurl)) {
        params.edurl = params.sourceurl;
    } else if (IsSet(params.lmt)) {
        params.renderatstartup = yu::Symbol("true");
    }
    const std::pair<const yu::Symbol*, void (lmkapp::EmbeddedControl::*)(const yu::Symbol&)>
        settings[] = {
            {&params.renderatstartup, &lmkapp::EmbeddedControl::SetAutoLoad},
            {&params.renderannotation, &lmkapp::EmbeddedControl::SetRenderAnnotation},
            {&params.renderviewable, &lmkapp::EmbeddedControl::SetRenderViewable},
            {&params.urlbase, &lmkapp::EmbeddedControl::SetUrlBase},
            {&params.modifymarkupurl, &lmkapp::EmbeddedControl::SetModifyMarkupUrl},
            {&params.interferencepropertiesurl, &lmkapp::EmbeddedControl::SetInterferencePropsUrl},
            {&params.interferencereportoid, &lmkapp::EmbeddedControl::SetInterferenceReportOid},
            {&params.blparams, &lmkapp::EmbeddedControl::SetBranchLinkParams},
            {&params.uiconfigurl, &lmkapp::EmbeddedControl::SetUIConfigURL},
            {&params.configurl, &lmkapp::EmbeddedControl::SetConfigURL},
            {&params.linkurl, &lmkapp::EmbeddedControl::SetLinkURL},
        };
    for (const auto& [value, setter] : settings) {
        if (IsSet(*value)) {
            ((*m_embeddedControl).*setter)(*value);
        }
    }
    // The source texts carry the connection id: only whether each is set is traced.
    kTracer(yp::TraceType::Info) << "src " << (IsSet(params.src) ? "set" : "empty");
    kTracer(yp::TraceType::Info) << "edUrl " << (IsSet(params.edurl) ? "set" : "empty");
    kTracer(yp::TraceType::Info) << "lmt " << (IsSet(params.lmt) ? "set" : "empty");
    m_embeddedControl->FileOpen(SourceToOpen(), params.mapurl, params.urltemplate,
                                params.getmarkupurl, params.viewableoid, params.uiconfigurl,
                                yu::Symbol::EMPTY,
                                StartCompletion(std::make_unique<LoadFileEvent>(Owner())));
    return true;
}

// The first set one of src, edurl and lmt; an environment reference stands for the variable's
// value, and a file URL for its local path when that fits the path buffer.
yu::Symbol LmPluginManagerImpl::SourceToOpen() {
    const PluginParams& params = m_pluginParams;
    const yu::Symbol& chosen = IsSet(params.src)     ? params.src
                               : IsSet(params.edurl) ? params.edurl
                                                     : params.lmt;
    if (!IsSet(chosen)) {
        return chosen;
    }
    std::string source = ExpandEnvironmentReference(chosen.str());
    if (source.find("file:///") != std::string::npos && source.size() <= kMaxFileUrlLength) {
        char path[260] = {};
        DWORD length = sizeof path;
        if (PathCreateFromUrlA(source.c_str(), path, &length, 0) == S_OK) {
            source = path;
        }
    }
    return yu::Symbol(source);
}

// A source that names an environment variable between "$!" and "!$" is replaced by the
// variable's value. The file it names is the host's, so it is not deleted with the manager.
std::string LmPluginManagerImpl::ExpandEnvironmentReference(const std::string& source) {
    const auto start = source.find("$!");
    const auto end = source.find("!$");
    if (start == std::string::npos || end == std::string::npos || end < start + 2) {
        return source;
    }
    return yp::Environment::Get(source.substr(start + 2, end - start - 2));
}

void LmPluginManagerImpl::SetBackgroundColor(const yu::Symbol& color) {
    if (!IsSet(color)) {
        return;
    }
    const std::string text = color.str();
    const auto colon = text.rfind(':');
    const std::int32_t top =
        ReadHexColour(yu::Symbol(colon == std::string::npos ? text : text.substr(0, colon)));
    const std::int32_t bottom =
        colon == std::string::npos ? top : ReadHexColour(yu::Symbol(text.substr(colon + 1)));
    if (m_embeddedControl) {
        m_embeddedControl->SetBackgroundColor(top, bottom);
    }
}

void LmPluginManagerImpl::OnSize(long width, long height) {
    m_width = width;
    m_height = height;
    if (m_splitWindow) {
        m_layoutWindow.Resize(m_hWnd, SizeValue(width), SizeValue(height), false);
        m_layoutWindow.ResizePaneWindows(SizeValue(width), SizeValue(height));
    } else if (m_parentWindow) {
        m_parentWindow->SetWindowSizeNonBlocking(width, height);
    }
}

// Only a two-pane layout takes a split; a control shown in one window has none to change.
void LmPluginManagerImpl::SetSplitWindow(bool sideBySide, long percent) {
    if (!m_splitWindow) {
        return;
    }
    m_layoutWindow.SetLayout(m_hWnd, sideBySide ? kSideBySidePanes : kStackedPanes, percent);
    m_layoutWindow.ResizePaneWindows(SizeValue(m_width), SizeValue(m_height));
}

void LmPluginManagerImpl::CreateView(long a, long b) {
    if (m_embeddedControl) {
        m_embeddedControl->CreateView(static_cast<std::uint32_t>(a), b == 0);
    }
}

void LmPluginManagerImpl::SetActiveView(long index) {
    if (!m_embeddedControl) {
        return;
    }
    const auto web = m_embeddedControl->GetWebInterface();
    if (auto* api = dynamic_cast<lmkapp::PluginAPI*>(web.get())) {
        api->SetActiveView(index);
    }
}

// The viewer counts in unsigned numbers; a count beyond the signed range reads as the largest.
long LmPluginManagerImpl::GetNumOfViewables() {
    if (!m_embeddedControl) {
        return 0;
    }
    const std::uint32_t count = m_embeddedControl->GetNumOfViewables();
    return static_cast<long>(
        std::min<std::uint32_t>(count, std::numeric_limits<std::int32_t>::max()));
}

void LmPluginManagerImpl::GetViewables(unsigned int requestId) {
    const auto module = GetWebApiModule();
    if (!module) {
        return;
    }
    const auto servant = Managed(new webapi::ViewablesRequestImpl());
    servant->SetOwner(Owner());
    module->GetViewables(servant, static_cast<std::int32_t>(requestId));
}

void LmPluginManagerImpl::GetLoadProgress() {
    const auto view = GetActiveShapeView();
    if (!view ||
        !view->GetRendererProgress(StartCompletion(std::make_unique<LoadProgressEvent>(Owner())))) {
        if (const auto owner = Owner().Get()) {
            owner->OnLoadProgressChanged(-1);
        }
    }
}

void LmPluginManagerImpl::SetDisplayLanguage(const yu::Symbol& languages, unsigned int requestId,
                                             bool report) {
    if (!m_world) {
        return;
    }
    yu::SmartPtr<lmkapp::AsyncEventIf> completion;
    if (report) {
        completion = StartCompletion(std::make_unique<SetDisplayLanguageEvent>(Owner(), requestId));
    }
    std::string text = languages.str();
    text.erase(std::remove_if(text.begin(), text.end(),
                              [](char c) { return c == '[' || c == ']' || c == '"'; }),
               text.end());
    std::vector<std::string> pieces;
    yu::StringSplit(text, pieces, ",");
    std::vector<yu::Symbol> list;
    for (const std::string& piece : pieces) {
        if (!piece.empty()) {
            list.emplace_back(piece);
        }
    }
    m_world->SetDisplayLanguages(list, completion);
}

yu::Symbol LmPluginManagerImpl::GetDisplayLanguages() {
    if (!m_world) {
        return yu::Symbol::EMPTY;
    }
    std::string text = "[";
    for (const yu::Symbol& language : m_world->GetDisplayLanguages()) {
        text += (text.size() > 1 ? ",\"" : "\"") + language.str() + "\"";
    }
    return yu::Symbol(text + "]");
}

// A viewer that is gone already counts as shut down; what it will never finish for the host (a
// capture) is reported failed then.
void LmPluginManagerImpl::Shutdown() {
    if (m_stopped) {
        return;
    }
    m_stopped = true;
    DetachReporters();
    if (!m_embeddedControl) {
        return;
    }
    try {
        m_embeddedControl->Shutdown(0);
    } catch (const yom::Error& error) {
        if (error.Kind() == yom::ErrorKind::ConnectionLost ||
            error.Kind() == yom::ErrorKind::NotActive) {
            FailPendingCaptures();
        }
    } catch (...) {
        // The viewer's answer does not matter: the shutdown counts as done.
    }
}

}  // namespace lmplugin
