/*
 * Carries object handles in messages: an object goes out as exchange id, object id, interface name
 * and offset, and comes back through the object table as a local object or a reference to a remote
 * one.
 */
#include "yom/helper.h"

#include "handle_value.h"
#include "managed_access.h"
#include "object_table.h"
#include "yom/error.h"

namespace yom {

Helper::Helper(const yu::SmartPtr<ManagedObject>& context) : m_context(context) {}

Helper::~Helper() = default;

void Helper::PushHandleValue(const yu::SmartPtr<ManagedObject>& object, std::int16_t offset,
                             MessageWriter& writer) {
    detail::HandleValue handle;
    if (object) {
        // A reference to a remote object passes on the id its owner gave it, and GetExchangeId
        // below returns that owner's exchange, so the receiver reaches the original object and not
        // this reference.
        if (detail::ManagedAccess::Remote(*object) != nullptr) {
            handle.object = detail::ManagedAccess::RemoteObject(*object);
        } else if (object->IsManaged()) {
            handle.object = object->GetObjectId();
        } else {
            throw Error(ErrorKind::Misuse, "a handle of an object that is not managed");
        }
        handle.exchange = object->GetExchangeId();
        handle.interfaceName = object->GetBaseClass(0);
        handle.offset = offset;
    }
    detail::WriteHandle(writer.Target(), handle);
}

bool Helper::GetHandleValue(yu::SmartPtr<ManagedObject>& object, const yu::Symbol& interfaceName,
                            MessageReader& reader) {
    if (!reader.m_message) {
        return false;
    }
    detail::HandleValue handle;
    if (!detail::ReadHandle(reader.m_message->Data(), reader.m_message->Size(), reader.m_position,
                            handle)) {
        // ReadHandle has left the position unchanged, so the caller can still read the value as
        // another type.
        return false;
    }
    object = detail::ObjectTable::Instance().Resolve(handle, interfaceName);
    return true;
}

}  // namespace yom
