#include "peer_call.h"

#include "interface_tables.h"
#include "value_codec.h"

namespace viewer {

namespace {

std::vector<Value> ReadReply(const yom::MessagePtr& message, yom::Helper& helper,
                             const remoting::MethodDescriptor& method) {
    yom::MessageReader reader(message);
    ValueReading in{reader, helper, message->Size()};
    std::vector<Value> values;
    for (const remoting::ValueDescriptor& type : ReplyTypes(method)) {
        Value value;
        // A reply that ends early fails as a whole; the values read so far are dropped.
        if (!ReadValue(in, type, value)) {
            throw ReplyError(std::string("the reply of ") + method.selector + " lacks a value");
        }
        values.push_back(std::move(value));
    }
    return values;
}

}  // namespace

std::vector<Value> CallPeer(yom::ProxyObject& target, const remoting::MethodDescriptor& method,
                            const std::vector<Value>& inputs) {
    const yu::SmartPtr<yom::ManagedObject> context(&target);
    yom::Helper helper(context);
    yom::MessageWriter writer = target.StartNewMessage(target.Rebind(method.tag));
    ValueWriting out{writer, helper};
    for (const Value& input : inputs) {
        WriteValue(out, input);
    }
    if (method.twoWay) {
        writer.MarkNeedsReplyFlag();
    } else {
        writer.ClearNeedsReplyFlag();
    }
    const yom::MessagePtr message = writer.FinaliseMessage();
    target.DeliverMessage(message);
    if (!method.twoWay) {
        return {};
    }
    if (message->GetStatus() != yom::MessageStatus::Normal) {
        throw ReplyError(yom::DescribeStatus(message->GetStatus()));
    }
    return ReadReply(message, helper, method);
}

}  // namespace viewer
