#pragma once

#include <string>

namespace yomtest {

// Connects to the exchange at port on plain sockets and misbehaves as rawCase says. Before
// admission ("no-secret", "wrong-secret", "garbage") and with a frame that breaks the rules
// ("oversized", "malformed", "huge-reply": a reply of the largest frame to the first call, and
// "busy-huge-reply", which keeps the host's reader busy until then) it
// returns 0 when the exchange closed the connection and 1 when it kept it open. "hijack"
// publishes under name, which another peer holds, and returns 0 when the directory still names
// that peer, 1 when it names this one. "false-proof" and "silent-proof" publish under name and
// answer the host's requests for a proof of their process with a wrong token or not at all,
// until the connection ends. Until killed: "early-replies" answers the calls that the
// host has not sent yet, "never-reads" reads nothing, "idle-flood" keeps unadmitted connections
// open, "header-flood" and "table-flood" make the host hold memory. The admitted cases publish
// a "test::Echo" object under name. The "ring-" cases misbehave on a shared-memory channel
// (raw_ring.h). 2: the case could not be set up.
int RunRawCase(const std::string& port, const std::string& rawCase, const std::string& name);

// The benchmarks' raw probe: connects to port and, until the connection ends, answers each
// kProbeSize-byte frame: a ping ('P') is sent back at once, a batch frame ('B') is only counted,
// and an end frame ('E') is answered with the count of batch frames since the last end. A
// shared-memory frame ('S', with the page of a ShmProbe: its descriptor with the bytes, or its
// handle value after the kind) starts answering that probe, and is sent back once it does.
constexpr unsigned kProbeSize = 64;
void ServeRawProbe(const std::string& port);

}  // namespace yomtest
