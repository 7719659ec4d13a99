// The out-of-line half of the proxies: what they answer about their interface, the messages
// they refuse and the failure of a reply that cannot be read.

#include "remoting/proxy.h"

#include <stdexcept>
#include <string>

#include "remoting/call.h"
#include "yom/proxy_factory.h"
#include "yom/proxy_factory_map.h"
#include "yp/dead_reference.h"
#include "yp/tracer.h"

namespace remoting {
namespace {

const yp::LMTracer kTracer("<generated code>", "Proxy");

// The selector of a tag in the method table of the interface's factory; empty when there is
// none (the factory map is gone at unload).
yu::Symbol SelectorOf(const yu::Symbol& interfaceName, int tag) {
    yom::ProxyFactory* factory = nullptr;
    try {
        factory = yom::ProxyFactoryMap::Instance().FindFactory(interfaceName);
    } catch (const yp::DeadReference&) {
        return yu::Symbol::EMPTY;
    }
    const int count = factory != nullptr ? factory->GetMethodCount() : 0;
    for (int position = 0; position < count; ++position) {
        if (factory->GetMethodTag(position) == tag) {
            return factory->GetMethodName(position);
        }
    }
    return yu::Symbol::EMPTY;
}

}  // namespace

ReplyError::ReplyError()
    : yom::Error(yom::ErrorKind::BadReply, "ProtocolError extracting return value") {}

ReplyError::~ReplyError() = default;

void ThrowReplyError() {
    throw ReplyError();
}

void TraceErrorAnswer(yom::ProxyObject& proxy, int tag, yom::MessageStatus status) {
    yp::TraceFormatter line = kTracer(yp::TraceType::Error);
    if (!line) {
        return;
    }
    const yu::Symbol interfaceName = proxy.GetBaseClass(0);
    const yu::Symbol selector = SelectorOf(interfaceName, tag);
    line << "Error answer to " << interfaceName.safe_c_str() << "::";
    if (selector.empty()) {
        line << "tag " << tag;
    } else {
        line << selector.safe_c_str();
    }
    line << ": " << yom::DescribeStatus(status) << ".\n";
}

// The offset is the position in classNames, found by a linear search; the first match wins and an
// unknown name gives -1.
std::int16_t BaseClassOffsetByName(const InterfaceInfo& info, const yu::Symbol& name) {
    for (int index = 0; index < info.classCount; ++index) {
        if (name == info.classNames[index]) {
            return static_cast<std::int16_t>(index);
        }
    }
    return -1;
}

// The hierarchy is reported flat: entry 0 is the parent of each later entry and has none itself.
// With classCount 3, indexes 1 and 2 give 0, while 0 and 3 give -1.
int GetBaseClassParent(const InterfaceInfo& info, int index) {
    return index >= 1 && index < info.classCount ? 0 : -1;
}

yu::Symbol GetBaseClass(const InterfaceInfo& info, int index) {
    return index >= 0 && index < info.classCount ? yu::Symbol(info.classNames[index])
                                                 : yu::Symbol::EMPTY;
}

// Takes a position in the method table, not a tag; GetMethodTag turns the same position into the
// tag.
yu::Symbol GetMethodName(const InterfaceInfo& info, int position) {
    return position >= 0 && position < info.methodCount ? *info.methods[position].selector
                                                        : yu::Symbol::EMPTY;
}

int GetMethodTag(const InterfaceInfo& info, int position) {
    return position >= 0 && position < info.methodCount ? info.methods[position].tag : -1;
}

// A proxy does not take incoming messages, so this throws unconditionally, naming the proxy class.
void RefuseProxyMessage(const InterfaceInfo& info) {
    throw std::runtime_error(std::string("Protocol Error:") + info.proxyClassName +
                             "::HandleMessage(const yom::MessagePtr&) called.");
}

}  // namespace remoting
