#pragma once

// The 2D engine manager's 147 forwarding operations as one table: each row names an operation,
// the C function of the 2D group that calls it, and the engine method that both must reach.

#include <string>
#include <vector>

#include "zeda_calls.h"

namespace host_test {

struct Forward {
    Operation operation;
    Operation function;  // kNoFunction for the operation that no function calls
    const char* selector;
    const char* fixed = nullptr;  // a value sent before the operation's own, as the log writes it
};

const std::vector<Forward>& Forwards();

// The call that the row's operation and function must make on the engine.
std::string EngineCall(const Forward& forward);

// The viewer's 2D engine, answering every two-way method with its out-values and result.
std::string AnsweringScenario(bool result);

// What the host reads after the engine answered with result: an integer out-value only on
// true, and through a C function an out-text too.
std::vector<std::string> OutsRead(const Operation& operation, bool result, bool throughFunction);

}  // namespace host_test
