#pragma once

// How a call travels: whether its caller waits for the reply, and which way each value goes.

#include <type_traits>

namespace remoting {

// Whether the caller waits for the reply.
enum class CallMode { OneWay, TwoWay };

constexpr CallMode kOneWay = CallMode::OneWay;
constexpr CallMode kTwoWay = CallMode::TwoWay;

// The direction of a value, read from its C++ type: a non-constant lvalue reference is an "O"
// value, which the reply fills; every other type is an "I" value, which the call carries. The
// generated operations follow the selector (README of tools/idlgen), so the proxy's arguments and
// the dispatch's parameters have the right types as long as nothing but generated code calls
// Call: host code calls the proxy's methods.
template <class Type>
constexpr bool kIsOutput =
    std::is_lvalue_reference_v<Type> && !std::is_const_v<std::remove_reference_t<Type>>;

}  // namespace remoting
