#pragma once

#include <cstdint>

#include "yom/api.h"
#include "yom/managed_object.h"
#include "yom/message_reader.h"
#include "yom/message_writer.h"
#include "yu/smart_ptr.h"
#include "yu/symbol.h"

namespace yom {

// Writes and reads object handles. A handle carries the object's identity (exchange, object id),
// its most derived interface name (GetBaseClass(0)) and a 16-bit interface-view offset.
class YOM_API Helper {
  public:
    // context: the object on whose behalf handles are read (proxies made while reading are served
    // by its queue's thread).
    explicit Helper(const yu::SmartPtr<ManagedObject>& context);
    ~Helper();

    // Writes a handle of object (a managed local object or a proxy), or a null handle.
    void PushHandleValue(const yu::SmartPtr<ManagedObject>& object, std::int16_t offset,
                         MessageWriter& writer);
    // Reads a handle: false when the next value is not one. Otherwise object receives this
    // process's own object, a proxy made by the factory of the handle's interface (the interface
    // named by the handle, or interfaceName when the handle names none), or null when there is no
    // such factory or the handle is null.
    bool GetHandleValue(yu::SmartPtr<ManagedObject>& object, const yu::Symbol& interfaceName,
                        MessageReader& reader);

  private:
    yu::SmartPtr<ManagedObject> m_context;
};

}  // namespace yom
