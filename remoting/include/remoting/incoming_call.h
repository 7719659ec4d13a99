#pragma once

// The dispatch of incoming calls to a local servant, the same for every served interface: the
// generated LocalImpl checks the method table, then switches on the tag and serves the method.

#include <cstdint>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "remoting/call.h"
#include "remoting/call_mode.h"
#include "remoting/value_codec.h"
#include "yom/helper.h"
#include "yom/managed_object.h"
#include "yom/message.h"
#include "yom/message_reader.h"
#include "yom/message_writer.h"
#include "yp/tracer.h"
#include "yu/smart_ptr.h"

namespace remoting {

// The file's tracer and the dispatch's name, e.g. "lmkapp::AsyncEventIfLocalImpl".
struct DispatchInfo {
    const yp::LMTracer& tracer;
    const char* dispatchName;
};

// The error line of a refused message: the step's text, the number as a signed 16-bit value and
// "for interface \"<dispatch>\".\n", written only while the tracer's error lines are active.
void TraceRefusal(const DispatchInfo& info, const char* text, std::uint16_t number);

// Step 1 and 2: a message for another method table is refused; otherwise the servant is held by
// a counted reference while dispatch runs.
template <class Interface>
void HandleIncoming(const DispatchInfo& info, Interface& servant, const yom::MessagePtr& message,
                    void (*dispatch)(const yom::MessagePtr&, Interface&)) {
    if (message->GetMethodTableIndex() != 0) {
        TraceRefusal(info, "Unexpected method table ", message->GetMethodTableIndex());
        yom::PrepMessageForReturnBadTable(message);
        return;
    }
    const yu::SmartPtr<Interface> held(&servant);
    dispatch(message, servant);
}

// One incoming message being served: reads the arguments as the proxy wrote them, calls the
// servant's operation and completes the message.
class IncomingCall {
  public:
    template <class Interface>
    IncomingCall(const DispatchInfo& info, const yom::MessagePtr& message, Interface& servant)
        : m_info(info),
          m_message(message),
          m_reader(message),
          m_context(dynamic_cast<yom::ManagedObject*>(&servant)) {}

    std::uint16_t Tag() const noexcept { return m_message->GetMethodTag(); }

    // Serves the operation of type Signature (overloads are told apart by it). A missing or
    // mistyped argument refuses the message as a bad tag and leaves the servant uncalled.
    template <class Signature, class Interface>
    void Serve(Interface& servant, Signature Interface::*operation, CallMode mode) {
        if (!ReadAndCall(servant, operation, mode)) {
            RejectTag();
        }
    }

    void RejectTag();

  private:
    template <class Interface, class Result, class... Parameters>
    bool ReadAndCall(Interface& servant, Result (Interface::*operation)(Parameters...),
                     CallMode mode) {
        std::tuple<std::decay_t<Parameters>...> arguments;
        std::optional<yom::Helper> helper;
        if constexpr (kNeedsHelper<Parameters..., Result>) {
            helper.emplace(m_context);
        }
        [[maybe_unused]] Reading in{m_reader, helper ? &*helper : nullptr, m_message->Size()};
        const bool read = std::apply(
            [&in](auto&... argument) { return (ReadInput<Parameters>(in, argument) && ...); },
            arguments);
        if (!read) {
            return false;
        }
        if constexpr (std::is_void_v<Result>) {
            std::apply([&](auto&... argument) { (servant.*operation)(argument...); }, arguments);
            Complete<Parameters...>(mode, helper, arguments);
        } else {
            const Result result = std::apply(
                [&](auto&... argument) { return (servant.*operation)(argument...); }, arguments);
            Complete<Parameters...>(mode, helper, arguments, result);
        }
        return true;
    }

    template <class Parameter, class Value>
    static bool ReadInput(Reading& in, Value& value) {
        if constexpr (kIsOutput<Parameter>) {
            return true;
        } else {
            return Read(in, value);
        }
    }

    // One-way: no answer goes back. Two-way: the reply holds the outputs, then the result.
    template <class... Parameters, class Tuple, class... Result>
    void Complete(CallMode mode, std::optional<yom::Helper>& helper, const Tuple& arguments,
                  const Result&... result) {
        if (mode == kOneWay) {
            m_message->ClearNeedsReplyFlag();
            return;
        }
        yom::MessageWriter writer;
        writer.StartMessageReply(m_message);
        [[maybe_unused]] Writing out{writer, helper ? &*helper : nullptr};
        std::apply(
            [&out](const auto&... argument) { (WriteOutput<Parameters>(out, argument), ...); },
            arguments);
        (Write(out, result), ...);
        writer.FinaliseMessage();
    }

    template <class Parameter, class Value>
    static void WriteOutput(Writing& out, const Value& value) {
        if constexpr (kIsOutput<Parameter>) {
            Write(out, value);
        }
    }

    const DispatchInfo& m_info;
    const yom::MessagePtr& m_message;
    yom::MessageReader m_reader;
    yu::SmartPtr<yom::ManagedObject> m_context;
};

}  // namespace remoting
