#include <cctype>
#include <string>

#include "host/facade/quarn_manager.h"
#include "session/launch/lm_plugin_util.h"

namespace lmlib {

namespace {

struct Field {
    const char* name;
    yu::Symbol PluginParams::*text;
};

// The names that SetStringParam files into the block, each with its field.
const Field kFields[] = {
    {"sourceurl", &PluginParams::sourceurl},
    {"edurl", &PluginParams::edurl},
    {"src", &PluginParams::src},
    {"mapurl", &PluginParams::mapurl},
    {"urltemplate", &PluginParams::urltemplate},
    {"getmarkupurl", &PluginParams::getmarkupurl},
    {"viewableoid", &PluginParams::viewableoid},
    {"uiconfigurl", &PluginParams::uiconfigurl},
    {"interferencepropertiesurl", &PluginParams::interferencepropertiesurl},
    {"interferencereportoid", &PluginParams::interferencereportoid},
    {"blparams", &PluginParams::blparams},
    {"lmt", &PluginParams::lmt},
    {"img", &PluginParams::img},
    {"renderatstartup", &PluginParams::renderatstartup},
    {"urlbase", &PluginParams::urlbase},
    {"modifymarkupurl", &PluginParams::modifymarkupurl},
    {"username", &PluginParams::username},
    {"useremail", &PluginParams::useremail},
    {"userid", &PluginParams::userid},
    {"usertelno", &PluginParams::usertelno},
    {"modifymarkupparam", &PluginParams::modifymarkupparam},
    {"backgroundcolor", &PluginParams::backgroundcolor},
    {"viewingmode", &PluginParams::viewingmode},
    {"helpurl", &PluginParams::helpurl},
    {"heading", &PluginParams::heading},
    {"renderannotation", &PluginParams::renderannotation},
    {"renderviewable", &PluginParams::renderviewable},
    {"edition", &PluginParams::edition},
    {"hosttype", &PluginParams::hosttype},
    {"configoptions", &PluginParams::configoptions},
    {"configurl", &PluginParams::configurl},
    {"locParamNames", &PluginParams::locParamNames},
    {"locparamnames", &PluginParams::locParamNames},
    {"locParamValues", &PluginParams::locParamValues},
    {"locparamvalues", &PluginParams::locParamValues},
    {"LMQConnectionID", &PluginParams::LMQConnectionID},
    {"lmqconnectionid", &PluginParams::LMQConnectionID},
    {"saveurl", &PluginParams::saveurl},
    {"batchprint", &PluginParams::batchprint},
    {"getetb", &PluginParams::getetb},
    {"linkurl", &PluginParams::linkurl},
    {"defaultdisplaylanguages", &PluginParams::defaultdisplaylanguages},
    {"nonce", &PluginParams::nonce},
    {"apprulesurl", &PluginParams::apprulesurl},
    {"locale", &PluginParams::locale},
    {"containeroid", &PluginParams::containeroid},
};

// The names that UpdateStringParam stores into their field and nothing more.
const char* const kUpdatedFields[] = {
    "mapurl",        "urltemplate",      "getmarkupurl",      "viewableoid",     "uiconfigurl",
    "img",           "renderatstartup",  "urlbase",           "modifymarkupurl", "username",
    "useremail",     "usertelno",        "modifymarkupparam", "viewingmode",     "helpurl",
    "heading",       "renderannotation", "renderviewable",    "edition",         "hosttype",
    "configoptions", "configurl",        "locParamNames",     "locParamValues",  "LMQConnectionID",
};

yu::Symbol* FieldOf(PluginParams& params, const yu::Symbol& name) {
    for (const Field& field : kFields) {
        if (name == field.name) {
            return &(params.*field.text);
        }
    }
    return nullptr;
}

bool IsThumbnailName(const yu::Symbol& name) {
    return name == "thumbnailView" || name == "thumbnailview";
}

// "true" in any letter case.
bool IsTrue(const yu::Symbol& value) {
    std::string text = value.str();
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text == "true";
}

bool IsUpdatedField(const yu::Symbol& name) {
    for (const char* field : kUpdatedFields) {
        if (name == field) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Records the parameter and files it into the block. Once the three location parameters are
// all set, every call derives the model location URL from them again, which overrides edurl,
// renderatstartup and the thumbnail flag; a location that cannot be built leaves the block as
// it was.
void QuarnManager::SetStringParam(const yu::Symbol& name, const yu::Symbol& value) {
    m_params[name] = value;
    if (IsThumbnailName(name)) {
        m_pluginParams.thumbnail = IsTrue(value);
    } else if (yu::Symbol* field = FieldOf(m_pluginParams, name)) {
        *field = value;
    }
    const PluginParams& params = m_pluginParams;
    if (params.locParamNames.length() == 0 || params.locParamValues.length() == 0 ||
        params.LMQConnectionID.length() == 0) {
        return;
    }
    std::string url;
    if (m_util->BuildLocationUrl(params.locParamNames.str(), params.locParamValues.str(),
                                 params.LMQConnectionID.str(), url)) {
        m_pluginParams.edurl = yu::Symbol(url);
        m_pluginParams.renderatstartup = yu::Symbol("true");
        m_pluginParams.thumbnail = true;
    }
}

// Changes a parameter while the viewer runs: a new source loads it (or reloads once the running
// load completes), a background colour or application rules reach the viewer at once.
void QuarnManager::UpdateStringParam(const yu::Symbol& name, const yu::Symbol& value) {
    if (name == "sourceurl" || name == "edurl" || name == "src") {
        *FieldOf(m_pluginParams, name) = value;
        RequestLoad(value);
    } else if (name == "lmt") {
        if (m_pluginManager && value.length() != 0) {
            m_pluginParams.lmt = value;
            m_pluginParams.edurl = value;
            RequestLoad(value);
        }
    } else if (IsUpdatedField(name)) {
        *FieldOf(m_pluginParams, name) = value;
    } else if (IsThumbnailName(name)) {
        m_pluginParams.thumbnail = IsTrue(value);
    } else if (name == "backgroundcolor") {
        if (m_pluginManager) {
            m_pluginParams.backgroundcolor = value;
            Guarded([this](lmplugin::LmPluginManager& manager) {
                manager.SetBackgroundColor(m_pluginParams.backgroundcolor);
            });
        }
    } else if (name == "apprulesurl") {
        m_pluginParams.apprulesurl = value;
        Guarded([&value](lmplugin::LmPluginManager& manager) { manager.SetAppRulesUrl(value); });
    }
}

// A load request: a load now, or, while one runs, a reload at its completion.
void QuarnManager::RequestLoad(const yu::Symbol& value) {
    if (!m_pluginManager || value.length() == 0) {
        return;
    }
    if (m_sourceRequested) {
        m_reloadPending = true;
        return;
    }
    m_sourceRequested = true;
    Guarded([this](lmplugin::LmPluginManager& manager) {
        manager.SetParameters(m_pluginParams);
        manager.LoadContent();
    });
}

}  // namespace lmlib
