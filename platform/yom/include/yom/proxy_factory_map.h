#pragma once

#include <mutex>
#include <vector>

#include "yom/api.h"
#include "yu/symbol.h"

namespace yom {

class ProxyFactory;

// The process-wide set of proxy factories, by interface name.
class YOM_API ProxyFactoryMap {
  public:
    // The map; throws yp::DeadReference once it has been destroyed at unload.
    static ProxyFactoryMap& Instance();

    // Offers a factory; reads nothing of it (its name is asked on first lookup).
    void RegisterFactory(ProxyFactory* factory);
    // Withdraws a factory; unknown factories are ignored.
    void UnregisterFactory(ProxyFactory* factory);
    // The factory of an interface, or null.
    ProxyFactory* FindFactory(const yu::Symbol& interfaceName);

    ProxyFactoryMap();
    ~ProxyFactoryMap();
    ProxyFactoryMap(const ProxyFactoryMap&) = delete;
    ProxyFactoryMap& operator=(const ProxyFactoryMap&) = delete;

  private:
    struct Entry {
        ProxyFactory* factory;
        yu::Symbol name;  // empty until first asked
    };
    std::mutex m_lock;
    std::vector<Entry> m_entries;
};

}  // namespace yom
