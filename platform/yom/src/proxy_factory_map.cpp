/*
 * Keeps the process's proxy factories and finds them by interface name. One static instance serves
 * all callers; once static destruction has reached it, Instance throws DeadReference, which
 * FactoryOf turns into a null result.
 */
#include "yom/proxy_factory_map.h"

#include <algorithm>
#include <atomic>

#include "factory_lookup.h"
#include "yom/proxy_factory.h"
#include "yp/dead_reference.h"

namespace yom {
namespace {

std::atomic<bool> g_mapDead{false};

// Marks the map dead when static destruction reaches it.
struct MapHolder {
    ProxyFactoryMap map;
    // The destructor body runs before the member is destroyed, so the flag is up before the map
    // goes.
    ~MapHolder() { g_mapDead.store(true); }
};

}  // namespace

ProxyFactoryMap& ProxyFactoryMap::Instance() {
    if (g_mapDead.load()) {
        throw yp::DeadReference("yom::ProxyFactoryMap used after unload");
    }
    static MapHolder holder;
    return holder.map;
}

ProxyFactoryMap::ProxyFactoryMap() = default;

ProxyFactoryMap::~ProxyFactoryMap() = default;

void ProxyFactoryMap::RegisterFactory(ProxyFactory* factory) {
    if (factory == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    // The name stays empty here; FindFactory asks the factory for it on the first search that
    // reaches the entry.
    m_entries.push_back({factory, yu::Symbol()});
}

void ProxyFactoryMap::UnregisterFactory(ProxyFactory* factory) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&](const Entry& entry) { return entry.factory == factory; }),
                    m_entries.end());
}

ProxyFactory* ProxyFactoryMap::FindFactory(const yu::Symbol& interfaceName) {
    // GetInterfaceName runs under this lock, so it must not call back into the map. If two
    // factories share a name, the one registered first is found.
    std::lock_guard<std::mutex> lock(m_lock);
    for (Entry& entry : m_entries) {
        if (entry.name.empty()) {
            entry.name = entry.factory->GetInterfaceName();
        }
        if (entry.name == interfaceName) {
            return entry.factory;
        }
    }
    return nullptr;
}

namespace detail {

ProxyFactory* FactoryOf(const yu::Symbol& interfaceName) {
    try {
        return ProxyFactoryMap::Instance().FindFactory(interfaceName);
    } catch (const yp::DeadReference&) {
        return nullptr;
    }
}

}  // namespace detail
}  // namespace yom
