#pragma once

#include <string>

namespace yomtest {

// Connects to the exchange at port on a plain socket, misbehaves as rawCase says ("no-secret",
// "wrong-secret", "garbage", "oversized", "malformed") and returns 0 when the exchange closed the
// connection, 1 when it kept it open, 2 when the case could not be set up.
int RunRawCase(const std::string& port, const std::string& rawCase);

// The benchmarks' raw probe: connects to port and, until the connection ends, answers each
// kProbeSize-byte frame: a ping ('P') is sent back at once, a batch frame ('B') is only counted,
// and an end frame ('E') is answered with the count of batch frames since the last end.
constexpr unsigned kProbeSize = 64;
void ServeRawProbe(const std::string& port);

}  // namespace yomtest
