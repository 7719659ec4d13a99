#pragma once

#include <cstddef>
#include <string>

#include "yom/api.h"
#include "yu/symbol.h"

namespace yp {
class Process;
}

namespace yom {

// The process's exchange: one per process. The main exchange (the host's) listens on a private
// local endpoint; peers (viewer processes) connect to it with its port text and the admission
// secret that they found in their environment.
class YOM_API Exchange {
  public:
    // Makes this process's exchange the main one and opens its endpoint with a new admission
    // secret. True when this call did so; false when an exchange is already active (or the
    // endpoint cannot be opened). flags must be 0.
    static bool ConfigureAsMainExchange(int flags);
    // True while configured (main or connected peer) and not shut down.
    static bool ExchangeIsActive();
    // Closes every connection and the endpoint, fails every pending two-way call; a new
    // configuration may follow.
    static void Shutdown();

    // Peer side: connects to the main exchange named by portText (the host's -port), presenting
    // the admission secret from the environment variable AdmissionVariable() (which is then
    // removed from this process's environment). Throws yom::Error when refused or unreachable.
    static void ConnectToMain(const yu::Symbol& portText);

    // Name of the environment variable that carries the admission secret to a child.
    static const char* AdmissionVariable() noexcept;
    // Gives a child about to be started the admission secret through its own environment.
    // Needs an active main exchange.
    static void AdmitChild(yp::Process& process);

    // Connections to peers alive in the process, with what the exchange keeps per peer (rebind
    // tables, the question about its process): those open or being admitted, and those closed
    // whose proxies still live.
    static std::size_t LiveConnections() noexcept;
};

}  // namespace yom
