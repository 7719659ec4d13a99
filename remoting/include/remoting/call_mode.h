#pragma once

namespace remoting {

// Whether the caller waits for the reply.
enum class CallMode { OneWay, TwoWay };

constexpr CallMode kOneWay = CallMode::OneWay;
constexpr CallMode kTwoWay = CallMode::TwoWay;

}  // namespace remoting
