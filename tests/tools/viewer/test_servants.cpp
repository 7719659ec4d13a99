/*
 * Builds servants for a named interface and writes each message that reaches them as one line of
 * text under the servant's name. WaitForCalls serves the host's queue while it polls that log, and
 * HandleCall adds to it as messages come in.
 */
#include "test_servants.h"

#include <stdexcept>

#include "interface_tables.h"
#include "value_codec.h"
#include "value_text.h"
#include "yom/helper.h"

namespace viewer {

yu::SmartPtr<StandInObject> ServantRecorder::Servant(const std::string& name,
                                                     const std::string& interfaceName) {
    const remoting::InterfaceDescriptor* interface = FindInterface(interfaceName);
    if (!interface) {
        throw std::logic_error("no interface " + interfaceName);
    }
    yu::SmartPtr<StandInObject> servant(new StandInObject(name, *interface, *this));
    if (!m_host.Root().ManageObject(servant.get())) {
        throw std::runtime_error("the servant cannot be managed");
    }
    return servant;
}

bool ServantRecorder::WaitForCalls(const std::string& name, std::size_t count, int timeoutMs) {
    return ServeUntil(
        m_host, [&] { return m_calls[name].size() >= count; }, timeoutMs);
}

void ServantRecorder::HandleCall(StandInObject& object, const yom::MessagePtr& message) {
    const remoting::MethodDescriptor* method =
        object.Interface().FindMethod(message->GetMethodTag());
    // A tag that the interface lacks, say 999, is recorded as "?999" without values, because there
    // are no types to read them by.
    std::string call = method ? method->selector : "?" + std::to_string(message->GetMethodTag());
    if (method) {
        yom::Helper helper{yu::SmartPtr<yom::ManagedObject>(&object)};
        yom::MessageReader reader(message);
        ValueReading in{reader, helper, message->Size()};
        for (const remoting::ValueDescriptor& type : InputTypes(*method)) {
            Value value;
            // An unreadable value becomes " ?" and the loop goes on, so the call is still
            // recorded.
            call += ReadValue(in, type, value) ? " " + FormatValue(value) : " ?";
        }
    }
    m_calls[object.Name()].push_back(call);
}

}  // namespace viewer
