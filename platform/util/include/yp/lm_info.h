#pragma once

#include <string>

#include "yu/api.h"

namespace yp {

// Facts about the installation of a product and about this library.
class YUTIL_API LmInfo {
  public:
    // The product's bin folder: the value of the environment variable when it names an existing
    // folder, else the installation record of the product (see platform/util/README.md).
    // True when found; out is then the folder, otherwise empty.
    static bool GetBinPath(std::string& out, const std::string& productName,
                           const std::string& environmentVariable);
    // The extension of executables, with its dot: ".exe" on Windows, empty on Linux.
    static bool GetExeExtension(std::string& out);
    // The version of a module as "major.minor.patch.build". An empty module name stands for
    // this library; other modules are not known (false, out empty).
    static bool GetVersion(std::string& out, const std::string& moduleName);
};

}  // namespace yp
