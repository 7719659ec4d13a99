#pragma once

// The outgoing call that every proxy method makes: one message with the "I" values in selector
// order and, for a two-way call with outputs, the "O" values and then the result read back from
// the reply in the same message. Only generated proxies call it; host code calls their methods.

#include <optional>
#include <type_traits>
#include <utility>

#include "remoting/call_mode.h"
#include "remoting/value_codec.h"
#include "yom/error.h"
#include "yom/helper.h"
#include "yom/message.h"
#include "yom/message_reader.h"
#include "yom/message_writer.h"
#include "yom/proxy_object.h"

namespace remoting {

// A reply that lacks a value that its call reads, or holds one of another type. Its kind is
// yom::ErrorKind::BadReply and its text "ProtocolError extracting return value", so that a guard
// tells it from the messaging library's failures by kind alone.
class ReplyError final : public yom::Error {
  public:
    ReplyError();
    ~ReplyError() override;
};

template <class... Values>
constexpr bool kNeedsHelper = (NeedsHelper<std::decay_t<Values>>::value || ...);

// Out of line, so that the thousand proxy methods share one throw.
[[noreturn]] void ThrowReplyError();

// Traces an error answer to a call of the proxy's method tag as a failure (type 3), naming the
// interface and the selector.
void TraceErrorAnswer(yom::ProxyObject& proxy, int tag, yom::MessageStatus status);

template <class Argument>
void WriteInput(Writing& out, const Argument& argument, std::false_type /*output*/) {
    Write(out, argument);
}
template <class Argument>
void WriteInput(Writing&, const Argument&, std::true_type /*output*/) {}

template <class Argument>
bool ReadOutput(Reading& in, Argument& argument, std::true_type /*output*/) {
    return Read(in, argument);
}
template <class Argument>
bool ReadOutput(Reading&, const Argument&, std::false_type /*output*/) {
    return true;
}

// Sends the call with the tag and mode and returns its result (Result void: none). A reply that
// lacks a value throws ReplyError; the outputs read before it keep their new values. An error
// answer is traced; a call without outputs then returns, one with outputs throws ReplyError (the
// answer holds no values). What the messaging library throws (yom::Error) passes unchanged.
template <class Result, class... Arguments>
Result CallRemote(yom::ProxyObject& proxy, int tag, CallMode mode, Arguments&&... arguments) {
    constexpr bool kHasResult = !std::is_void_v<Result>;
    constexpr bool kHasOutputs = kHasResult || (kIsOutput<Arguments> || ...);
    [[maybe_unused]] std::conditional_t<kHasResult, Result, bool> result{};
    std::optional<yom::Helper> helper;
    if constexpr (kNeedsHelper<Arguments..., std::conditional_t<kHasResult, Result, bool>>) {
        helper.emplace(yu::SmartPtr<yom::ManagedObject>(&proxy));
    }
    yom::MessageWriter writer = proxy.StartNewMessage(proxy.Rebind(tag));
    [[maybe_unused]] Writing out{writer, helper ? &*helper : nullptr};
    (WriteInput(out, arguments, std::bool_constant<kIsOutput<Arguments>>()), ...);
    if (mode == kTwoWay) {
        writer.MarkNeedsReplyFlag();
    } else {
        writer.ClearNeedsReplyFlag();
    }
    const yom::MessagePtr message = writer.FinaliseMessage();
    proxy.DeliverMessage(message);
    if (message->GetStatus() != yom::MessageStatus::Normal) {
        TraceErrorAnswer(proxy, tag, message->GetStatus());
        if constexpr (kHasOutputs) {
            ThrowReplyError();
        }
    }
    if constexpr (kHasOutputs) {
        yom::MessageReader reader(message);
        [[maybe_unused]] Reading in{reader, helper ? &*helper : nullptr, message->Size()};
        const bool outputsRead =
            (ReadOutput(in, arguments, std::bool_constant<kIsOutput<Arguments>>()) && ...);
        if (!outputsRead) {
            ThrowReplyError();
        }
        if constexpr (kHasResult) {
            if (!Read(in, result)) {
                ThrowReplyError();
            }
        }
    }
    if constexpr (kHasResult) {
        return result;
    }
}

}  // namespace remoting
