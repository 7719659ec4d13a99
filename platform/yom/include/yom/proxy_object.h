#pragma once

#include <cstdint>

#include "yom/api.h"
#include "yom/managed_object.h"
#include "yom/rebind_table.h"
#include "yu/common_allocated.h"

namespace yom {

// Base of every client proxy: a managed object that stands for a remote object. The messaging
// library creates proxies through the registered factories (ProxyFactory::CreateProxy) and
// binds them to their remote object; a proxy's messages go there.
class YOM_API ProxyObject : public ManagedObject, public yu::CommonAllocated {
  public:
    // value: the handle's 16-bit interface-view offset, kept as given; table: from
    // ProxyFactory::GetRebindTableForHost (may be null: tags go out unchanged).
    ProxyObject(std::int16_t value, RebindTable* table) noexcept;
    ~ProxyObject() override;

    // The method number for a tag of this library, for StartNewMessage.
    std::uint16_t Rebind(int tag) const noexcept;
    std::int16_t GetValue() const noexcept { return m_value; }

    const char* GetDebugClassName() const override;

  private:
    std::int16_t m_value;
    RebindTable* m_table;
};

}  // namespace yom
