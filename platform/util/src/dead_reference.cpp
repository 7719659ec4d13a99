/*
 * Defines an exception whose text is kept by std::runtime_error.
 */
#include "yp/dead_reference.h"

namespace yp {

DeadReference::DeadReference(const std::string& what) : std::runtime_error(what) {}

DeadReference::~DeadReference() = default;

}  // namespace yp
