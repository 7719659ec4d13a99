/*
 * Raises a std::runtime_error for a reply that cannot be read.
 */
#include <stdexcept>

#include "remoting/call.h"

namespace remoting {

void ThrowReplyProtocolError() {
    throw std::runtime_error("ProtocolError extracting return value");
}

}  // namespace remoting
