/*
 * Keeps a proxy's value and its optional rebind table; without a table, Rebind returns the tag
 * itself, cut to 16 bits.
 */
#include "yom/proxy_object.h"

namespace yom {

ProxyObject::ProxyObject(std::int16_t value, RebindTable* table) noexcept
    : m_value(value), m_table(table) {}

ProxyObject::~ProxyObject() = default;

std::uint16_t ProxyObject::Rebind(int tag) const noexcept {
    if (m_table == nullptr) {
        return static_cast<std::uint16_t>(tag);
    }
    return m_table->Map(tag);
}

const char* ProxyObject::GetDebugClassName() const {
    return "yom::ProxyObject";
}

}  // namespace yom
