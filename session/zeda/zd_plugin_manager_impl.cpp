#include "session/zeda/zd_plugin_manager_impl.h"

#include <cstdint>
#include <sstream>
#include <stdexcept>

#include "lmkapp/plugin_api.h"
#include "yu/file_spec.h"

namespace lmplugin {

namespace {

// The home fragment of a home file given without one.
constexpr const char* kWholeExtent = "#name(zedavp_$EXTENT,view_context)";

// The decimal number at the start of text, after blanks, as a signed 32-bit value; 0 when there
// is none or it is out of range.
std::int32_t LeadingNumber(const yu::Symbol& text) {
    std::istringstream stream(text.str());
    std::int32_t number = 0;
    if (!(stream >> number)) {
        return 0;
    }
    return number;
}

}  // namespace

yu::SmartPtr<ZdPluginManager> ZdPluginManagerImpl::Create(
    const yu::SmartPtr<LmPluginManager>* pluginManager) {
    return yu::SmartPtr<ZdPluginManager>(new ZdPluginManagerImpl(pluginManager));
}

yu::Symbol ZdPluginManagerImpl::GetObjectClass() const {
    return yu::Symbol("ZdPluginManager");
}

void ZdPluginManagerImpl::HandleMessage(const yom::MessagePtr&) {
    throw std::runtime_error(
        "Protocol Error:ZdPluginManager::HandleMessage() recieved unexpected message");
}

yu::SmartPtr<lmkapp::EmbeddedControl> ZdPluginManagerImpl::FindEmbeddedControl() const {
    const auto& manager = *m_pluginManagerRef;
    return manager ? manager->GetEmbeddedControl() : yu::SmartPtr<lmkapp::EmbeddedControl>();
}

yu::SmartPtr<lmkapp::ZedaEngine> ZdPluginManagerImpl::Engine() {
    if (m_engine) {
        return m_engine;
    }
    const auto control = FindEmbeddedControl();
    if (!control) {
        return m_engine;
    }
    const auto web = control->GetWebInterface();
    const yu::SmartPtr<lmkapp::PluginAPI> api(dynamic_cast<lmkapp::PluginAPI*>(web.get()));
    if (api) {
        m_engine = api->GetZedaEngine();
    }
    return m_engine;
}

bool ZdPluginManagerImpl::OpenFile(const yu::Symbol&, const yu::Symbol&) {
    return false;
}

// The first illustration opened becomes the home view. An empty file with a fragment opens the
// current illustration again at that fragment. The viewer reports no completion of the open; the
// next operation looks the new illustration's engine up.
bool ZdPluginManagerImpl::Zeda3OpenFile(const yu::Symbol& file, const yu::Symbol& fragment) {
    const auto control = FindEmbeddedControl();
    if (!control) {
        return false;
    }
    if (m_homeFile.length() == 0) {
        m_homeFile = file;
        m_homeFragment = fragment;
    }
    CloseFile();
    const bool sameFile = file.length() == 0 && fragment.length() != 0;
    const std::string path = ResolvedPath(sameFile ? m_currentFile.str() : file.str());
    m_currentFile = path;
    const yu::Symbol none;
    control->SetZedaViewURLFragment(fragment);
    control->SetZedaViewRotAngle(m_rotationAngle);
    control->FileOpen(path, none, none, none, none, none, none,
                      yu::SmartPtr<lmkapp::AsyncEventIf>());
    return true;
}

std::string ZdPluginManagerImpl::ResolvedPath(const std::string& path) {
    const yu::FileSpec file(path);
    std::string location;
    std::string fileName;
    file.GetLocation(location, false);
    file.GetFile(fileName);
    if (location.empty()) {
        return m_baseDirectory + fileName;
    }
    m_baseDirectory = path.substr(0, fileName.empty() ? std::string::npos : path.rfind(fileName));
    return path;
}

void ZdPluginManagerImpl::CloseFile() {
    const auto engine = Engine();
    if (!engine) {
        return;
    }
    const auto control = FindEmbeddedControl();
    if (!control) {
        return;
    }
    control->FileNew(yu::SmartPtr<lmkapp::AsyncEventIf>());
    engine->CloseFile();
    m_engine = nullptr;
}

// The home view is shown by the engine while its file is the open one, else by opening the home
// file again.
bool ZdPluginManagerImpl::GoHome() {
    const auto engine = Engine();
    if (!engine) {
        return false;
    }
    if (m_currentFile == m_homeFile) {
        return engine->GoHome();
    }
    const yu::Symbol file = m_homeFile;
    const yu::Symbol fragment = m_homeFragment;
    return Zeda3OpenFile(file, fragment);
}

bool ZdPluginManagerImpl::SetHome(const yu::Symbol& file, const yu::Symbol& viewport, bool& done) {
    const auto engine = Engine();
    if (!engine) {
        return false;
    }
    m_homeFile = file;
    m_homeFragment = "#name(zedavp_" + viewport.str() + ",view_context)";
    return engine->SetHome(file, viewport, done);
}

// A url with a fragment ("f.svg#name(front,view_context)") splits at its first "#"; a url
// without one shows the whole extent.
bool ZdPluginManagerImpl::Zeda3SetHome(const yu::Symbol& url) {
    const auto engine = Engine();
    if (!engine) {
        return false;
    }
    const int hash = url.find('#');
    if (hash >= 0) {
        m_homeFile = url.substr(0, hash);
        m_homeFragment = url.substr(hash);
    } else {
        m_homeFile = url;
        m_homeFragment = kWholeExtent;
    }
    bool ignored = false;
    return engine->SetHome(url, yu::Symbol::EMPTY, ignored);
}

// The engine gives the id as a text; id receives its leading number only when the engine
// answers true.
bool ZdPluginManagerImpl::GetObjectID(long index, long& id) {
    yu::Symbol text;
    if (!Zeda3GetObjectIDByIndex(index, true, text)) {
        return false;
    }
    id = LeadingNumber(text);
    return true;
}

bool ZdPluginManagerImpl::GetObjectName(long index, yu::Symbol& name) {
    return Zeda3GetObjectNameByIndex(index, true, name);
}

// The angle needs no viewer: it reaches it with the next Zeda3OpenFile.
bool ZdPluginManagerImpl::Zeda3SetRotAngle(double angle) {
    m_rotationAngle = angle;
    return true;
}

bool ZdPluginManagerImpl::Zeda3GetRotAngle(double& angle) {
    angle = m_rotationAngle;
    return true;
}

}  // namespace lmplugin
