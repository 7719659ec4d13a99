#pragma once

#include "yom/proxy_factory.h"
#include "yu/symbol.h"

namespace yom::detail {

// The registered factory of an interface; null when there is none or the map is gone (unload).
ProxyFactory* FactoryOf(const yu::Symbol& interfaceName);

}  // namespace yom::detail
