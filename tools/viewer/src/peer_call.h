#pragma once

#include <stdexcept>
#include <vector>

#include "remoting/descriptor.h"
#include "value.h"
#include "yom/proxy_object.h"

namespace viewer {

// An error answer, or a reply that lacks a value that its method returns.
class ReplyError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Calls a method of an object of the peer (target is its proxy) with one value per
// in-parameter, in selector order. A one-way call returns at once with nothing; a two-way call
// returns the reply's out-values in selector order and then its result, and throws ReplyError
// for an error answer. Errors of the messaging library (the peer gone) pass to the caller as
// yom::Error.
std::vector<Value> CallPeer(yom::ProxyObject& target, const remoting::MethodDescriptor& method,
                            const std::vector<Value>& inputs);

}  // namespace viewer
