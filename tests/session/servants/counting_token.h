#pragma once

#include <cstdint>

#include "session/events/completion_events.h"

namespace servants_test {

// A completion servant that counts the viewer's completions. A scenario completes it after the
// calls whose handling a test waits for: the host handles the viewer's calls in order.
class CountingToken final : public lmkapp::AsyncEventIfImpl {
  public:
    void OnComplete(std::int32_t) override { ++completions; }

    int completions = 0;
};

}  // namespace servants_test
