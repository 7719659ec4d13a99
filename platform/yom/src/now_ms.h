#pragma once

#include <chrono>
#include <cstdint>

namespace yom::detail {

// Milliseconds of a steady clock.
inline std::int64_t NowMs() noexcept {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace yom::detail
