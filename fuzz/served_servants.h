#pragma once

#include <string_view>

#include "yom/managed_object.h"
#include "yu/smart_ptr.h"

namespace quarn_fuzz {

// A new servant of the served interface of that name, whose operations answer with default
// values and whose messages go to the interface's generated dispatch; null for any other name.
// servant_emitter.cpp writes it from the descriptor tables.
yu::SmartPtr<yom::ManagedObject> MakeServant(std::string_view interfaceName);

}  // namespace quarn_fuzz
