/*
 * Answers where the product is installed, which ending its programs have and which version the
 * library has; GetBinPath tries the environment variable first and the installation record second.
 */
#include "yp/lm_info.h"

#include "installation_record.h"
#include "yp/environment.h"

namespace yp {

bool LmInfo::GetBinPath(std::string& out, const std::string& productName,
                        const std::string& environmentVariable) {
    out.clear();
    if (!environmentVariable.empty()) {
        const std::string fromEnvironment = Environment::Get(environmentVariable);
        // A value that names no folder is passed over, and the record still gets its turn.
        if (!fromEnvironment.empty() && detail::IsDirectory(fromEnvironment)) {
            out = fromEnvironment;
            return true;
        }
    }
    if (productName.empty()) {
        return false;
    }
    const std::string recorded = detail::ReadInstallationRecord(productName);
    if (recorded.empty() || !detail::IsDirectory(recorded)) {
        return false;
    }
    out = recorded;
    return true;
}

bool LmInfo::GetExeExtension(std::string& out) {
    out = detail::ExeExtension();
    return true;
}

bool LmInfo::GetVersion(std::string& out, const std::string& moduleName) {
    out.clear();
    // Only the empty module name has a version here.
    if (!moduleName.empty()) {
        return false;
    }
    out = YUTIL_VERSION_TEXT;
    return true;
}

}  // namespace yp
