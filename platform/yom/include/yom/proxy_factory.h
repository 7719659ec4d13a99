#pragma once

#include <cstdint>

#include "yom/api.h"
#include "yom/rebind_table.h"
#include "yu/common_allocated.h"
#include "yu/symbol.h"

namespace yom {

class ProxyObject;

// Makes the proxies of one interface and publishes the interface's method table: its selectors
// in ascending byte order, each with its tag.
class YOM_API ProxyFactory : public yu::CommonAllocated {
  public:
    ProxyFactory();
    ~ProxyFactory() override;
    ProxyFactory(const ProxyFactory&) = delete;
    ProxyFactory& operator=(const ProxyFactory&) = delete;

    const char* GetDebugClassName() const override;
    virtual yu::Symbol GetInterfaceName() const = 0;
    // A new proxy with no references yet, or null. host is the peer that the proxy talks to.
    virtual ProxyObject* CreateProxy(std::int16_t value, std::uint32_t host) = 0;
    virtual int GetMethodCount() const = 0;
    virtual yu::Symbol GetMethodName(int position) const = 0;
    virtual int GetMethodTag(int position) const = 0;

    // The rebind table of this interface for one peer, built on first use by matching this
    // factory's selectors with those that the peer announced. The peer's connection keeps it,
    // and every proxy of the peer keeps the connection: it goes with the last of them, so that
    // nothing of a peer stays once it has gone. A host without a connection gets a table that
    // leaves tags unchanged.
    RebindTable* GetRebindTableForHost(std::uint32_t host);
};

}  // namespace yom
