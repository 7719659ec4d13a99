#pragma once

#include <string>

#include "yu/api.h"

namespace yp {

// The process's environment variables, as UTF-8 texts.
class YUTIL_API Environment {
  public:
    // The variable's value; empty when it is unset.
    static std::string Get(const std::string& name);
    // Sets the variable for this process and the processes it starts later.
    static bool Set(const std::string& name, const std::string& value);
    static bool Unset(const std::string& name);
};

}  // namespace yp
