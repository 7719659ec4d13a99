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

void ZdFailed(lmlib::QuarnManager& control, const std::exception* failure) noexcept {
    if (failure != nullptr) {
        kTracer("exception: %s\n", failure->what());
    } else {
        kTracer("...shutdown exception\n");
    }
    auto& member = control.GetLmPluginManager();
    const auto manager = member;
    member = nullptr;
    try {
        if (manager) {
            manager->Shutdown();
        }
    } catch (...) {
        // A manager that fails again while it shuts down is dropped all the same.
    }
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
