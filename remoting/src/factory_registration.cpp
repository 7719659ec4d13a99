#include "remoting/proxy.h"
#include "yom/proxy_factory_map.h"
#include "yp/dead_reference.h"

namespace remoting {

void RegisterFactory(std::atomic<yom::ProxyFactory*>& slot, yom::ProxyFactory* factory) {
    if (factory == nullptr) {
        return;
    }
    slot.store(factory);
    yom::ProxyFactoryMap::Instance().RegisterFactory(factory);
}

void WithdrawFromFactoryMap(yom::ProxyFactory* factory) {
    yom::ProxyFactoryMap::Instance().UnregisterFactory(factory);
}

namespace {

// Deletes the factory when the unregistration ends, however it ends.
class FactoryDeletion {
  public:
    explicit FactoryDeletion(yom::ProxyFactory* factory) : m_factory(factory) {}
    FactoryDeletion(const FactoryDeletion&) = delete;
    FactoryDeletion& operator=(const FactoryDeletion&) = delete;
    ~FactoryDeletion() { delete m_factory; }

  private:
    yom::ProxyFactory* m_factory;
};

}  // namespace

void UnregisterFactory(std::atomic<yom::ProxyFactory*>& slot, WithdrawFactory withdraw) {
    yom::ProxyFactory* factory = slot.load();
    if (factory == nullptr || !slot.compare_exchange_strong(factory, nullptr)) {
        return;
    }
    const FactoryDeletion deletion(factory);
    try {
        withdraw(factory);
    } catch (const yp::DeadReference&) {
        // The factory map is gone at unload: there is nothing left to withdraw from.
    }
}

}  // namespace remoting
