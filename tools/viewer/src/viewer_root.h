#pragma once

#include <cstdint>
#include <functional>

#include "yom/managed_object.h"

namespace viewer {

// The stand-in's root object: it manages the stand-in's objects and receives its time-outs.
class ViewerRoot final : public yom::ManagedObject {
  public:
    using TimeoutHandler = std::function<void(std::int64_t)>;

    explicit ViewerRoot(TimeoutHandler onTimeout) : m_onTimeout(std::move(onTimeout)) {}

    void HandleTimeoutEvent(std::int64_t timeoutId) override { m_onTimeout(timeoutId); }

  private:
    TimeoutHandler m_onTimeout;
};

}  // namespace viewer
