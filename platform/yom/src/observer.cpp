/*
 * Passes each message an observer receives to its notification handler, and gives its exchange and
 * object ids as signed 32-bit numbers.
 */
#include "yom/observer.h"

namespace yom {

Observer::Observer() noexcept = default;

Observer::~Observer() = default;

void Observer::HandleMessage(const MessagePtr& message) {
    HandleNotification(message);
}

void Observer::GetIdentity(std::int32_t& first, std::int32_t& second) const noexcept {
    first = static_cast<std::int32_t>(GetExchangeId());
    second = static_cast<std::int32_t>(GetObjectId());
}

}  // namespace yom
