/*
 * Adds an ErrorKind to the message of a std::runtime_error, so that a catcher can tell failures
 * apart without reading text.
 */
#include "yom/error.h"

namespace yom {

Error::Error(ErrorKind kind, const std::string& what) : std::runtime_error(what), m_kind(kind) {}

Error::~Error() = default;

}  // namespace yom
