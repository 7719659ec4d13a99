#include "scenario_player.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <thread>
#include <utility>

#include "call_log.h"
#include "interface_tables.h"
#include "peer_call.h"
#include "scenario.h"
#include "value_binding.h"
#include "value_codec.h"
#include "yom/directory.h"
#include "yom/error.h"
#include "yom/proxy_object.h"

namespace viewer {

// The stand-in's root object: it manages the stand-in's objects and receives its time-outs.
class ViewerRoot final : public yom::ManagedObject {
  public:
    using TimeoutHandler = std::function<void(std::int64_t)>;

    explicit ViewerRoot(TimeoutHandler onTimeout) : m_onTimeout(std::move(onTimeout)) {}

    void HandleTimeoutEvent(std::int64_t timeoutId) override { m_onTimeout(timeoutId); }

  private:
    TimeoutHandler m_onTimeout;
};

using remoting::ValueKind;

// References of the call being handled (or of none, for the start steps).
class ScenarioPlayer::ContextReferences final : public References {
  public:
    ContextReferences(ScenarioPlayer& player, const CallContext& context)
        : m_player(player), m_context(context) {}

    yu::SmartPtr<yom::ManagedObject> Object(const std::string& name) override {
        const auto found = m_player.m_objects.find(name);
        if (found == m_player.m_objects.end()) {
            throw ScenarioError("no object @" + name);
        }
        return found->second;
    }

    const Value& Argument(int index) override {
        const remoting::MethodDescriptor* method = m_context.method;
        // The method is tested first, since the start steps have none. Out-parameters have a slot
        // in arguments but no value, so they are refused.
        if (!method || index >= method->paramCount || method->params[index].out) {
            throw ScenarioError("$" + std::to_string(index) + " is no argument of this call");
        }
        return m_context.arguments[static_cast<std::size_t>(index)];
    }

    yu::SmartPtr<yom::ManagedObject> Kept(const std::string& name) override {
        const auto found = m_player.m_kept.find(name);
        if (found == m_player.m_kept.end()) {
            throw ScenarioError("no handle is kept as \"" + name + "\"");
        }
        return found->second;
    }

    // Checks the type only. The handle itself may be null, which the callers deal with: a call is
    // skipped, a keep stores the null.
    const Value& HandleArgument(int index) {
        const Value& value = Argument(index);
        if (value.type.kind != ValueKind::Handle || value.type.sequence) {
            throw ScenarioError("$" + std::to_string(index) + " is not a handle");
        }
        return value;
    }

  private:
    ScenarioPlayer& m_player;
    const CallContext& m_context;
};

ScenarioPlayer::ScenarioPlayer(const ScenarioPlan& plan, std::string windowId, CallLog& log)
    : m_plan(plan), m_windowId(std::move(windowId)), m_log(log) {
    for (const ScenarioPlan::Object& object : plan.Objects()) {
        m_objects[object.name] = new StandInObject(object.name, *object.interface, *this);
    }
}

ScenarioPlayer::~ScenarioPlayer() {
    Release();
}

void ScenarioPlayer::Start(yom::MessageQueue& queue) {
    m_queue = &queue;
    // The lambda captures this, so the player has to outlive the root's time-outs; Release drops
    // the root and the pending steps.
    m_root = new ViewerRoot([this](std::int64_t timeoutId) { OnTimeout(timeoutId); });
    if (!m_root->ManageSelf(&queue, yu::Symbol("quarn"), 1)) {
        throw std::runtime_error("the stand-in's root cannot be managed");
    }
    // All objects are managed before a start step runs, since a step may publish an object or pass
    // one to the peer.
    for (const auto& [name, object] : m_objects) {
        if (!m_root->ManageObject(object.get())) {
            throw std::runtime_error("the object " + name + " cannot be managed");
        }
    }
    RunSteps(m_plan.StartSteps(), 0, CallContext());
}

void ScenarioPlayer::Release() {
    m_pending.clear();
    m_kept.clear();
    m_observers.clear();
    m_objects.clear();
    m_root = nullptr;
}

void ScenarioPlayer::HandleCall(StandInObject& object, const yom::MessagePtr& message) {
    // Rejected messages take a number too. The local copy stays this call's number while
    // m_callCount moves on.
    const int number = ++m_callCount;
    try {
        Serve(object, message, number);
    } catch (const std::exception& error) {
        // A ScenarioError or yom::Error from a step is logged in RunSteps and does not get here;
        // what does is logged with the call's number and passed on unchanged.
        m_log.Write(ErrorLine("call " + std::to_string(number) + ": " + error.what()));
        throw;
    }
}

void ScenarioPlayer::Serve(StandInObject& object, const yom::MessagePtr& message, int number) {
    // Holds the object until the reply is written, even if the other references to it go while the
    // steps run.
    const yu::SmartPtr<StandInObject> keepAlive(&object);
    const std::string interfaceName = object.Interface().name;
    if (message->GetMethodTableIndex() != 0) {
        m_log.Write(RejectLine(number, object.Name(), interfaceName,
                               "method table " + std::to_string(message->GetMethodTableIndex())));
        yom::PrepMessageForReturnBadTable(message);
        return;
    }
    CallContext context;
    context.number = number;
    context.object = &object;
    context.method = object.Interface().FindMethod(message->GetMethodTag());
    if (!context.method) {
        m_log.Write(RejectLine(number, object.Name(), interfaceName,
                               "unknown tag " + std::to_string(message->GetMethodTag())));
        yom::PrepMessageForReturnBadTag(message);
        return;
    }
    const remoting::MethodDescriptor& method = *context.method;
    if (!ReadArguments(object, message, context)) {
        m_log.Write(RejectLine(number, object.Name(), interfaceName,
                               std::string(method.selector) + ": the values do not match"));
        yom::PrepMessageForReturnBadTag(message);
        return;
    }
    std::vector<Value> inputs;
    for (int i = 0; i < method.paramCount; ++i) {
        if (!method.params[i].out) {
            inputs.push_back(context.arguments[static_cast<std::size_t>(i)]);
        }
    }
    m_log.Write(CallLine(number, object.Name(), interfaceName, method.selector, inputs));
    if (const Rule* rule = m_plan.FindRule(object.Name(), method.tag)) {
        // The steps up to the first wait run before the reply is written, so their calls go out
        // ahead of it; the steps after the wait run later from OnTimeout.
        RunSteps(rule->steps, 0, context);
    }
    // Erasing both tests and clears the mark. It is done before looking at whether a reply is due,
    // so no mark is left behind when none is.
    const bool empty = m_emptyReplies.erase(number) != 0;
    if (method.twoWay && message->GetNeedsReplyFlag()) {
        if (empty) {
            EmptyReply(message, context);
        } else {
            Reply(object, message, context);
        }
    }
}

bool ScenarioPlayer::ReadArguments(StandInObject& object, const yom::MessagePtr& message,
                                   CallContext& context) {
    const remoting::MethodDescriptor& method = *context.method;
    yom::Helper helper{yu::SmartPtr<yom::ManagedObject>(&object)};
    yom::MessageReader reader(message);
    ValueReading in{reader, helper, message->Size()};
    // One slot per parameter, out-parameters included, so $ index and slot agree: with an
    // out-parameter between two inputs, the second input is $2.
    context.arguments.resize(static_cast<std::size_t>(method.paramCount));
    for (int i = 0; i < method.paramCount; ++i) {
        Value& argument = context.arguments[static_cast<std::size_t>(i)];
        if (method.params[i].out) {
            argument.type = method.params[i].type;
        } else if (!ReadValue(in, method.params[i].type, argument)) {
            return false;
        }
    }
    // Leftover data counts as a mismatch: two integers sent to a method that takes one are read
    // without error but rejected here.
    return reader.AtEnd();
}

void ScenarioPlayer::Reply(StandInObject& object, const yom::MessagePtr& message,
                           const CallContext& context) {
    const std::vector<remoting::ValueDescriptor> types = ReplyTypes(*context.method);
    std::vector<Value> values;
    if (const Answer* answer = m_plan.FindAnswer(object.Name(), context.method->tag)) {
        try {
            ContextReferences references(*this, context);
            for (std::size_t i = 0; i < types.size(); ++i) {
                values.push_back(MakeValue(answer->values[i], types[i], references));
            }
        } catch (const ScenarioError& error) {
            m_log.Write(ErrorLine(answer->where + ": " + error.what()));
            // One fault discards the whole answer: if the second of three values fails, the first
            // is dropped and all three become defaults.
            values.clear();
        }
    }
    // Also true when the scenario has no answer for a method that returns values. With no reply
    // types both sizes are zero, and the reply goes out without values.
    if (values.size() != types.size()) {
        values.clear();
        for (const remoting::ValueDescriptor& type : types) {
            values.push_back(DefaultValue(type));
        }
    }
    yom::MessageWriter writer;
    writer.StartMessageReply(message);
    yom::Helper helper{yu::SmartPtr<yom::ManagedObject>(&object)};
    ValueWriting out{writer, helper};
    for (const Value& value : values) {
        WriteValue(out, value);
    }
    writer.FinaliseMessage();
}

// A reply without its out-values and result: the caller cannot read it.
void ScenarioPlayer::EmptyReply(const yom::MessagePtr& message, const CallContext& context) {
    yom::MessageWriter writer;
    writer.StartMessageReply(message);
    writer.FinaliseMessage();
    m_log.Write(EmptyReplyLine(context.number, context.method->selector));
}

void ScenarioPlayer::OnTimeout(std::int64_t timeoutId) {
    const auto found = m_pending.find(timeoutId);
    if (found == m_pending.end()) {
        return;
    }
    // Taken out of m_pending before it runs: the steps may reach another wait, which adds a new
    // entry.
    const Continuation continuation = std::move(found->second);
    m_pending.erase(found);
    RunSteps(*continuation.steps, continuation.next, continuation.context);
}

// For call, wait, call the first run does step 0 and stores 2 as the next step; the time-out
// starts again from 2. The exit flag is tested before each step, so nothing runs after an exit,
// resumed steps included.
void ScenarioPlayer::RunSteps(const std::vector<Step>& steps, std::size_t from,
                              const CallContext& context) {
    for (std::size_t i = from; i < steps.size() && !m_exitRequested; ++i) {
        if (const auto* wait = std::get_if<WaitStep>(&steps[i])) {
            // The context is copied because the call's own one ends with Serve. The pointer to the
            // steps stays valid as they belong to the plan, which must outlive the player.
            m_pending[m_root->AddSingleShotTimeout(wait->milliseconds)] = {&steps, i + 1, context};
            return;
        }
        std::visit(
            [&](const auto& step) {
                using S = std::decay_t<decltype(step)>;
                if constexpr (!std::is_same_v<S, WaitStep>) {
                    // A fault ends only its own step: it is logged with the step's place and the
                    // next step runs.
                    try {
                        Run(step, context);
                    } catch (const ScenarioError& error) {
                        m_log.Write(ErrorLine(step.where + ": " + error.what()));
                    } catch (const yom::Error& error) {
                        m_log.Write(ErrorLine(step.where + ": " + error.what()));
                    }
                }
            },
            steps[i]);
    }
}

void ScenarioPlayer::Run(const CallStep& step, const CallContext& context) {
    ContextReferences references(*this, context);
    std::string target;
    yu::SmartPtr<yom::ManagedObject> handle;
    if (step.target.kind == Literal::Kind::Argument) {
        target = "$" + std::to_string(step.target.index);
        handle = references.HandleArgument(step.target.index).handle;
    } else {
        target = step.target.text;
        handle = references.Kept(step.target.text);
    }
    // A null handle is a legal argument, so the call is logged as skipped and is no fault.
    if (!handle) {
        m_log.Write(SkipLine(target, step.selector));
        return;
    }
    auto* peer = dynamic_cast<yom::ProxyObject*>(handle.get());
    if (!peer) {
        throw ScenarioError(target + " is an object of the stand-in, not of the peer");
    }
    // The interface is taken from the handle itself, not from the parameter's declared type, so
    // selector and value count are checked again here; for a kept handle this is the first check.
    const std::string interfaceName = handle->GetBaseClass(0).str();
    const remoting::InterfaceDescriptor* interface = FindInterface(interfaceName);
    if (!interface) {
        throw ScenarioError(target + " is a handle of " + interfaceName +
                            ", which has no descriptor");
    }
    const remoting::MethodDescriptor& method = ResolveMethod(*interface, step.selector);
    const std::vector<remoting::ValueDescriptor> types = InputTypes(method);
    if (types.size() != step.values.size()) {
        throw ScenarioError(std::string(method.selector) + " takes " +
                            std::to_string(types.size()) + " values, not " +
                            std::to_string(step.values.size()));
    }
    std::vector<Value> inputs;
    for (std::size_t i = 0; i < types.size(); ++i) {
        inputs.push_back(MakeValue(step.values[i], types[i], references));
    }
    for (std::uint32_t round = 0; round < step.repeat; ++round) {
        m_log.Write(SendLine(target, interfaceName, method.selector, inputs));
        try {
            const std::vector<Value> reply = CallPeer(*peer, method, inputs);
            if (method.twoWay) {
                m_log.Write(ReplyLine(method.selector, reply));
            }
        } catch (const yom::Error& error) {
            // A failure ends the repeat. With repeat 5 and a two-way call that fails in round 2,
            // the log has two send lines, one reply line and one failure line.
            m_log.Write(FailLine(method.selector, error.what()));
            return;
        } catch (const ReplyError& error) {
            m_log.Write(FailLine(method.selector, error.what()));
            return;
        }
    }
}

void ScenarioPlayer::Run(const KeepStep& step, const CallContext& context) {
    ContextReferences references(*this, context);
    m_kept[step.name] = references.HandleArgument(step.argument).handle;
}

void ScenarioPlayer::Run(const ObserveStep& step, const CallContext& context) {
    ContextReferences references(*this, context);
    const Value& first = references.Argument(step.first);
    const Value& second = references.Argument(step.second);
    // The two integers together form the identity the root looks the observer up by. CheckSteps
    // has made sure that both parameters are Int32, so the casts lose nothing.
    yu::SmartPtr<yom::ManagedObject> observer = m_root->GetObjectByIdentity(
        static_cast<std::int32_t>(first.integer), static_cast<std::int32_t>(second.integer));
    if (!observer) {
        throw ScenarioError("no observer has the identity " + std::to_string(first.integer) + " " +
                            std::to_string(second.integer));
    }
    m_observers[step.name] = observer;
}

void ScenarioPlayer::Run(const NotifyStep& step, const CallContext& context) {
    const auto found = m_observers.find(step.name);
    if (found == m_observers.end()) {
        throw ScenarioError("no observer is kept as \"" + step.name + "\"");
    }
    ContextReferences references(*this, context);
    std::vector<Value> values;
    for (const NotifyStep::Value& value : step.values) {
        values.push_back(
            MakeValue(value.value, {WireKindNamed(value.wireType), false, nullptr}, references));
    }
    const yu::SmartPtr<yom::ManagedObject> observer = found->second;
    yom::Helper helper(observer);
    for (std::uint32_t round = 0; round < step.repeat; ++round) {
        m_log.Write(NotifyLine(step.name, values));
        yom::MessageWriter writer = observer->StartNewMessage(0);
        ValueWriting out{writer, helper};
        for (const Value& value : values) {
            WriteValue(out, value);
        }
        writer.ClearNeedsReplyFlag();
        observer->DeliverMessage(writer.FinaliseMessage());
    }
}

void ScenarioPlayer::Run(const PublishStep& step, const CallContext&) {
    const yu::SmartPtr<StandInObject>& object = m_objects.at(step.object);
    std::string name = step.name;
    // The search goes on behind the inserted id, so an id that itself contains {id} is not
    // expanded again. With the id 42, a{id}b{id} becomes a42b{id}, the search resumes at 3 and the
    // result is a42b42.
    for (std::size_t at = name.find("{id}"); at != std::string::npos;
         at = name.find("{id}", at + m_windowId.size())) {
        name.replace(at, 4, m_windowId);
    }
    yom::Directory::Instance().RegisterDistinguishedObject(yu::Symbol(object->Interface().name),
                                                           yu::Symbol(name), object.get());
    m_log.Write(PublishLine(step.object, object->Interface().name, name));
}

void ScenarioPlayer::Run(const ExitStep& step, const CallContext&) {
    // The flag keeps RunSteps from going on. A call being handled still gets its reply, as Serve
    // continues after the steps.
    m_exitRequested = true;
    m_exitCode = step.code;
    m_log.Write(ExitLine(step.code));
    m_queue->StopMessageLoop();
}

void ScenarioPlayer::Run(const EmptyReplyStep&, const CallContext& context) {
    m_emptyReplies.insert(context.number);
}

void ScenarioPlayer::Run(const HangStep&, const CallContext&) {
    m_log.Write(HangLine());
    for (;;) {
        std::this_thread::sleep_for(std::chrono::hours(1));
    }
}

void ScenarioPlayer::Run(const CrashStep&, const CallContext&) {
    // Logged first, since _Exit ends the process at once, without destructors or atexit handlers;
    // a call being handled gets no reply.
    m_log.Write(CrashLine());
    std::_Exit(kCrashExitCode);
}

}  // namespace viewer
