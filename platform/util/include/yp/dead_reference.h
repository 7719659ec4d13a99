#pragma once

#include <stdexcept>
#include <string>

#include "yu/api.h"

namespace yp {

// Thrown when a process-wide object is reached after it has been destroyed (at unload).
class YUTIL_API DeadReference : public std::runtime_error {
  public:
    explicit DeadReference(const std::string& what);
    ~DeadReference() override;
};

}  // namespace yp
