/*
 * Gives this program's objects names under which other exchanges can find them.
 * RegisterDistinguishedObject builds a handle from the object, then either enters it in the core's
 * own directory, when this is the main exchange, or sends it to the main exchange as a one-way
 * call.
 */
#include "yom/directory.h"

#include "exchange_core.h"
#include "frame.h"
#include "handle_value.h"
#include "message_access.h"
#include "value_codec.h"
#include "yom/error.h"
#include "yom/managed_object.h"

namespace yom {

Directory& Directory::Instance() {
    static Directory directory;
    return directory;
}

yu::Symbol Directory::GetPort() const {
    return yu::Symbol(detail::ExchangeCore::Instance().Port());
}

void Directory::RegisterDistinguishedObject(const yu::Symbol& className,
                                            const yu::Symbol& objectName, ManagedObject* object) {
    detail::ExchangeCore& core = detail::ExchangeCore::Instance();
    if (object == nullptr || !object->IsManaged()) {
        throw Error(ErrorKind::Misuse, "only a managed object can be published");
    }
    if (!core.IsActive()) {
        throw Error(ErrorKind::NotActive, "no exchange is active");
    }
    detail::HandleValue handle;
    handle.exchange = core.ExchangeId();
    handle.object = object->GetObjectId();
    handle.interfaceName = object->GetBaseClass(0);
    // With mayWait false the main exchange does not queue behind a peer that holds the name; the
    // refusal comes back at once and is thrown.
    if (core.IsMain()) {
        if (!core.Publish(className, objectName, handle, false)) {
            throw Error(ErrorKind::Misuse, "the name " + objectName.str() +
                                               " belongs to another exchange, or is too long");
        }
        return;
    }
    yu::SmartPtr<detail::Connection> main =
        core.ConnectionToExchange(detail::frame::kMainExchangeId);
    if (!main) {
        throw Error(ErrorKind::ConnectionLost, "the main exchange is gone");
    }
    MessagePtr message(new Message());
    detail::MessageAccess::SetMethod(*message, 0, detail::frame::kPublish);
    // OnServiceCall in the main exchange reads the values in this order: class name, object name,
    // handle.
    detail::codec::PutString(*message, className.safe_c_str(), className.length());
    detail::codec::PutString(*message, objectName.safe_c_str(), objectName.length());
    detail::WriteHandle(*message, handle);
    // Call id 0 asks for no reply, so a peer is not told when the main exchange refuses the name
    // or queues it behind another holder. The Error below means only that the message could not be
    // sent.
    if (!core.SendCall(*main, detail::frame::kExchangeObject, *message, 0, 0, true, nullptr)) {
        throw Error(ErrorKind::ConnectionLost, "the main exchange is gone");
    }
}

}  // namespace yom
