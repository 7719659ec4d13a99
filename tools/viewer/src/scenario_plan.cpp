#include "scenario_plan.h"

#include <algorithm>

#include "interface_tables.h"
#include "scenario.h"
#include "value_binding.h"

namespace viewer {

using remoting::ValueKind;

namespace {

[[noreturn]] void FaultAt(const std::string& where, const std::string& what) {
    throw ScenarioError(where + ": " + what);
}

// Runs a check, giving its fault the place.
template <class Check>
void At(const std::string& where, Check check) {
    try {
        check();
    } catch (const ScenarioError& error) {
        // Other exception types pass through without a place. Nesting one At in another would put
        // two places in the message.
        FaultAt(where, error.what());
    }
}

// References as far as they are known before the viewer runs: objects by name, the parameters
// of the method a rule handles (as their zero values), nothing of kept handles.
class CheckReferences final : public References {
  public:
    CheckReferences(const std::vector<ScenarioPlan::Object>& objects,
                    const remoting::MethodDescriptor* method)
        : m_objects(objects), m_method(method) {}

    yu::SmartPtr<yom::ManagedObject> Object(const std::string& name) override {
        const bool known =
            std::any_of(m_objects.begin(), m_objects.end(),
                        [&](const ScenarioPlan::Object& o) { return o.name == name; });
        if (!known) {
            throw ScenarioError("no object @" + name);
        }
        // The objects are created later, by ScenarioPlayer, so a known name yields null; only the
        // name is checked.
        return nullptr;
    }

    const Value& Argument(int index) override {
        // The value lives in m_argument, so the returned reference shows it only until the next
        // Argument call overwrites it.
        m_argument = DefaultValue(Parameter(index));
        return m_argument;
    }

    yu::SmartPtr<yom::ManagedObject> Kept(const std::string&) override { return nullptr; }

    const remoting::ValueDescriptor& Parameter(int index) const {
        if (!m_method) {
            throw ScenarioError("$" + std::to_string(index) + ": no call is being handled here");
        }
        // Indexes count from zero: with two parameters $0 and $1 pass and $2 is a fault. This test
        // must come before params is read.
        if (index >= m_method->paramCount) {
            throw ScenarioError("$" + std::to_string(index) + ": " + m_method->selector + " has " +
                                std::to_string(m_method->paramCount) + " parameters");
        }
        if (m_method->params[index].out) {
            throw ScenarioError("$" + std::to_string(index) + " is an out-parameter of " +
                                m_method->selector);
        }
        return m_method->params[index].type;
    }

  private:
    const std::vector<ScenarioPlan::Object>& m_objects;
    const remoting::MethodDescriptor* m_method;
    Value m_argument;
};

void CheckValues(const std::vector<Literal>& values,
                 const std::vector<remoting::ValueDescriptor>& types, References& references,
                 const std::string& what) {
    if (values.size() != types.size()) {
        std::string expected;
        for (const remoting::ValueDescriptor& type : types) {
            expected += (expected.empty() ? "" : ", ") + DescribeType(type);
        }
        throw ScenarioError(what + " takes " + std::to_string(types.size()) + " values (" +
                            (expected.empty() ? "none" : expected) + "), not " +
                            std::to_string(values.size()));
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The result is dropped: the conversion is run for the ScenarioError it throws when a
        // literal does not fit its type.
        MakeValue(values[i], types[i], references);
    }
}

const remoting::ValueDescriptor& HandleParameter(CheckReferences& references, int index) {
    const remoting::ValueDescriptor& type = references.Parameter(index);
    // A sequence of handles has the kind Handle as well, so the sequence flag is tested apart: a
    // call or a keep needs a single handle.
    if (type.kind != ValueKind::Handle || type.sequence) {
        throw ScenarioError("$" + std::to_string(index) + " is " + DescribeType(type) +
                            ", not a handle");
    }
    return type;
}

void CheckInt32Parameter(CheckReferences& references, int index) {
    const remoting::ValueDescriptor& type = references.Parameter(index);
    if (type.kind != ValueKind::Int32 || type.sequence) {
        throw ScenarioError("$" + std::to_string(index) + " is " + DescribeType(type) +
                            ", not an Int32");
    }
}

// An empty reply or a refusal answers the two-way call being handled, before a wait lets its
// answer go.
void CheckAnswerStep(const std::string& step, const remoting::MethodDescriptor* method,
                     bool answered) {
    if (!method) {
        throw ScenarioError(step + ": no call is being handled here");
    }
    if (!method->twoWay) {
        throw ScenarioError(step + ": " + method->selector + " is one-way: nothing answers it");
    }
    if (answered) {
        throw ScenarioError(step + ": the call is answered by now (after a wait)");
    }
}

}  // namespace

// m_objects has to be filled first, since the other checks search it. The lookups point into
// m_scenario, so its vectors must not change once the checks have run; a copied plan would point
// into the plan it came from.
ScenarioPlan::ScenarioPlan(Scenario scenario) : m_scenario(std::move(scenario)) {
    CheckObjects();
    CheckAnswers();
    CheckRules();
    // Start steps handle no call: with a null method, a $ reference or an empty reply in them is a
    // fault.
    CheckSteps(m_scenario.start, nullptr);
}

const Answer* ScenarioPlan::FindAnswer(const std::string& object, int tag) const {
    const auto found = m_answers.find({object, tag});
    return found == m_answers.end() ? nullptr : found->second;
}

const Rule* ScenarioPlan::FindRule(const std::string& object, int tag) const {
    const auto found = m_rules.find({object, tag});
    return found == m_rules.end() ? nullptr : found->second;
}

// The message carries no place; callers run this inside At, which adds it.
const remoting::InterfaceDescriptor& ScenarioPlan::InterfaceOf(const std::string& object) const {
    for (const Object& candidate : m_objects) {
        if (candidate.name == object) {
            return *candidate.interface;
        }
    }
    throw ScenarioError("no object \"" + object + "\" (declare it with \"object\")");
}

void ScenarioPlan::CheckObjects() {
    for (const ObjectDeclaration& declaration : m_scenario.objects) {
        const remoting::InterfaceDescriptor* interface = FindInterface(declaration.interfaceName);
        if (!interface) {
            FaultAt(declaration.where, "no interface " + declaration.interfaceName);
        }
        m_objects.push_back({declaration.name, interface});
    }
}

void ScenarioPlan::CheckAnswers() {
    for (const Answer& answer : m_scenario.answers) {
        At(answer.where, [&] {
            const remoting::MethodDescriptor& method =
                ResolveMethod(InterfaceOf(answer.object), answer.selector);
            if (!method.twoWay) {
                throw ScenarioError(std::string(method.selector) +
                                    " is one-way: nothing answers it");
            }
            CheckReferences references(m_objects, &method);
            CheckValues(answer.values, ReplyTypes(method), references,
                        std::string("the answer of ") + method.selector);
            // The key is the tag the selector resolved to, which is what an incoming message
            // carries. A second answer for the same object and method replaces the first.
            m_answers[{answer.object, method.tag}] = &answer;
        });
    }
}

void ScenarioPlan::CheckRules() {
    for (const Rule& rule : m_scenario.rules) {
        const remoting::MethodDescriptor* method = nullptr;
        // Only the lookup is wrapped in At. The steps carry their own places, so checking them in
        // here would put the rule's place in front of theirs.
        At(rule.where, [&] { method = &ResolveMethod(InterfaceOf(rule.object), rule.selector); });
        CheckSteps(rule.steps, method);
        m_rules[{rule.object, method->tag}] = &rule;
    }
}

void ScenarioPlan::CheckSteps(const std::vector<Step>& steps,
                              const remoting::MethodDescriptor* method) {
    CheckReferences references(m_objects, method);
    bool answered = false;  // a wait has let the call's answer go
    for (const Step& step : steps) {
        std::visit(
            [&](const auto& s) {
                using S = std::decay_t<decltype(s)>;
                At(s.where, [&] {
                    if constexpr (std::is_same_v<S, CallStep>) {
                        if (s.target.kind != Literal::Kind::Argument) {
                            return;
                        }
                        const remoting::ValueDescriptor& type =
                            HandleParameter(references, s.target.index);
                        const remoting::InterfaceDescriptor* target = FindInterface(type.typeName);
                        if (!target) {
                            throw ScenarioError(std::string("no interface ") + type.typeName);
                        }
                        const remoting::MethodDescriptor& called =
                            ResolveMethod(*target, s.selector);
                        CheckValues(s.values, InputTypes(called), references,
                                    std::string("a call of ") + called.selector);
                    } else if constexpr (std::is_same_v<S, KeepStep>) {
                        HandleParameter(references, s.argument);
                    } else if constexpr (std::is_same_v<S, ObserveStep>) {
                        CheckInt32Parameter(references, s.first);
                        CheckInt32Parameter(references, s.second);
                    } else if constexpr (std::is_same_v<S, NotifyStep>) {
                        for (const NotifyStep::Value& value : s.values) {
                            MakeValue(value.value, {WireKindNamed(value.wireType), false, nullptr},
                                      references);
                        }
                    } else if constexpr (std::is_same_v<S, PublishStep>) {
                        InterfaceOf(s.object);
                    } else if constexpr (std::is_same_v<S, WaitStep>) {
                        answered = true;
                    } else if constexpr (std::is_same_v<S, EmptyReplyStep>) {
                        CheckAnswerStep("empty reply", method, answered);
                    } else if constexpr (std::is_same_v<S, RefuseStep>) {
                        CheckAnswerStep("refuse", method, answered);
                    }
                });
            },
            step);
    }
}

}  // namespace viewer
