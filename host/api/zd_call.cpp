#include "host/api/zd_call.h"

#include <string>

#include "yp/lm_info.h"
#include "yp/tracer.h"

namespace {

const yp::LMTracer kTracer("quarnif", "ZdPlugin");

// The version that ctrlZDGetVersion gives when the library's own is not known.
constexpr const char* kUnknownVersion = "65535.65535.65535.65535";

}  // namespace

namespace capi {

const yp::LMTracer& ZdTracer() {
    return kTracer;
}

yu::SmartPtr<lmplugin::ZdPluginManager> ZdManagerOf(
    const yu::SmartPtr<lmlib::QuarnManager>& control) {
    if (!control || !control->GetLmPluginManager()) {
        return yu::SmartPtr<lmplugin::ZdPluginManager>();
    }
    return control->GetZdPluginManager();
}

}  // namespace capi

// The version needs no control: the handle is not looked at.
ctrlBool QUARNIF_CALL ctrlZDGetVersion(ctrlHandle, char** version) {
    if (version == nullptr) {
        return false;
    }
    std::string text;
    const bool known = yp::LmInfo::GetVersion(text, "");
    *version = capi::CopyText(yu::Symbol(known ? text : kUnknownVersion));
    return known;
}
