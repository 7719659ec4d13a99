/*
 * Carries counted interface handles to and from messages through yom::Helper, which deals in
 * yom::ManagedObject, so each direction crosses between the two types with dynamic_cast.
 */
#pragma once

// The definitions of the handle functions; only an interface's own source file includes this,
// to instantiate them once for its interface.

#include "remoting/interface.h"
#include "yom/helper.h"
#include "yom/managed_object.h"

namespace remoting {

template <class Interface>
void HandleCodec<Interface>::PushInterfaceHandle(yom::Helper& helper,
                                                 const yu::SmartPtr<Interface>& handle,
                                                 yom::MessageWriter& writer) {
    // Asked through the handle itself because the call is virtual: a view built as BaseView with K
    // 2 answers 2, which the ManagedObject pointer below no longer shows.
    const std::int16_t offset = handle ? handle->GetBaseClassOffset(0) : std::int16_t{0};
    const yu::SmartPtr<yom::ManagedObject> object(dynamic_cast<yom::ManagedObject*>(handle.get()));
    helper.PushHandleValue(object, offset, writer);
}

template <class Interface>
bool HandleCodec<Interface>::ReadInterfaceHandle(yom::Helper& helper,
                                                 yu::SmartPtr<Interface>& handle,
                                                 yom::MessageReader& reader) {
    static const yu::Symbol name = Interface::InterfaceName();
    yu::SmartPtr<yom::ManagedObject> object;
    if (!helper.GetHandleValue(object, name, reader)) {
        // The caller's handle keeps its old value here.
        return false;
    }
    Interface* const received = dynamic_cast<Interface*>(object.get());
    if (received != handle.get()) {
        // A null result clears the handle; otherwise object still holds its reference while the
        // handle takes its own.
        handle = received;
    }
    return true;
}

}  // namespace remoting
