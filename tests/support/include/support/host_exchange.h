#pragma once

#include <string>

#include "yom/managed_object.h"
#include "yom/message_queue.h"
#include "yu/smart_ptr.h"

namespace support {

// This test process as the host: the main exchange, and a root object served by a queue of the
// constructing thread, for tests that talk to the stand-in viewer without the library.
class HostExchange {
  public:
    // Throws std::runtime_error when the main exchange cannot be configured.
    HostExchange();
    // Drops the root and shuts the exchange down.
    ~HostExchange();
    HostExchange(const HostExchange&) = delete;
    HostExchange& operator=(const HostExchange&) = delete;

    yom::ManagedObject& Root() { return *m_root; }
    // Serves the queue (calls for this thread's objects, time-outs) for about milliseconds.
    void Serve(int milliseconds);
    // Serves the queue until an object is published under (className, name), looking every
    // 10 milliseconds; the object, or null after timeoutMs.
    yu::SmartPtr<yom::ManagedObject> WaitForObject(const std::string& className,
                                                   const std::string& name, int timeoutMs);

  private:
    yu::SmartPtr<yom::MessageQueue> m_queue;
    yu::SmartPtr<yom::ManagedObject> m_root;
};

}  // namespace support
