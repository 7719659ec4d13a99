#pragma once

#include <stdexcept>

namespace viewer {

// A scenario that cannot be read or played; the message names where ("origin:line: ...").
class ScenarioError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace viewer
