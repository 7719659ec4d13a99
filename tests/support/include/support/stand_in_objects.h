#pragma once

// The objects of a test's scenario: the block that declares them and publishes them at start,
// and the wait for a published one on the host's side.

#include <string>
#include <vector>

#include "support/host_exchange.h"
#include "support/viewer_process.h"
#include "yom/managed_object.h"
#include "yu/smart_ptr.h"

namespace support {

enum class Publish {
    AtStart,  // under its interface's name and its own name, where Published finds it
    Never,    // reached only as a value of a call
};

// One object of the stand-in viewer.
struct StandInObject {
    std::string name;
    std::string interfaceName;
    Publish publish = Publish::AtStart;
};

// The scenario lines that declare the objects, in order, and the "at start" block that
// publishes those to be published under their own names. A scenario that uses it has no "at
// start" block of its own.
std::string ObjectBlock(const std::vector<StandInObject>& objects);

// The object that the viewer published under its interface's name and name, as its proxy; null
// when it does not appear within timeoutMs or the viewer ends first.
template <class Interface>
yu::SmartPtr<Interface> Published(HostExchange& host, ViewerProcess& viewer,
                                  const std::string& name, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs && viewer.WaitForExit(0) < 0; waited += 100) {
        const yu::SmartPtr<yom::ManagedObject> object =
            host.WaitForObject(Interface::InterfaceName().str(), name, 100);
        if (object) {
            return yu::SmartPtr<Interface>(dynamic_cast<Interface*>(object.get()));
        }
    }
    return nullptr;
}

}  // namespace support
