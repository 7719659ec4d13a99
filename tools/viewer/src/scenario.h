#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace viewer {

// A scenario that cannot be read or played; the message names where ("origin:line: ...").
class ScenarioError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A value as a scenario writes it, before it is given the type of the parameter or result that
// it fills.
struct Literal {
    enum class Kind {
        Number,     // 42, -7, 0x1F, 1.5, -2e3 (text holds it as written)
        Text,       // "..."
        Character,  // 'c'
        True,
        False,
        Null,      // a null handle
        Object,    // @name: an object of the stand-in (text holds the name)
        Argument,  // $N: the N-th parameter of the call being handled (index holds N)
        Kept,      // name: a handle kept by a "keep" step (text holds the name)
        List,      // [a b c]: a sequence
        Group,     // (a b c): a geometry value or a record, its fields in order
    };
    Kind kind = Kind::Null;
    std::string text;
    int index = 0;
    std::vector<Literal> items;
};

// A selector as a scenario names it: the full selector ("Initialise__IRlmkapp::AsyncEventIf"),
// or, when it holds no "__", the method name alone, which must then name one method only.

// call TARGET SELECTOR VALUE... / repeat N call ...
struct CallStep {
    std::string where;  // "origin:line", for messages
    Literal target;     // Argument or Kept
    std::string selector;
    std::vector<Literal> values;
    std::uint32_t repeat = 1;
};

// keep NAME $N: keeps the handle argument N under a name.
struct KeepStep {
    std::string where;  // "origin:line", for messages
    std::string name;
    int argument = 0;
};

// observe NAME $N $M: keeps the observer whose identity is the Int32 arguments N and M.
struct ObserveStep {
    std::string where;  // "origin:line", for messages
    std::string name;
    int first = 0;
    int second = 0;
};

// notify NAME TYPE VALUE...: one notification message, its values given with their wire types.
// repeat N notify ...: the same notification N times.
struct NotifyStep {
    struct Value {
        std::string wireType;  // String, Int32, UInt32, Int16, Char, Boolean, Double, ...
        Literal value;
    };
    std::string where;  // "origin:line", for messages
    std::string name;
    std::vector<Value> values;
    std::uint32_t repeat = 1;
};

// publish OBJECT "NAME": publishes an object under its interface name and NAME, in which
// "{id}" stands for the window id of the command line.
struct PublishStep {
    std::string where;  // "origin:line", for messages
    std::string object;
    std::string name;
};

// wait MS: the steps after it run MS milliseconds later (after the answer, inside a call).
struct WaitStep {
    std::string where;  // "origin:line", for messages
    std::int32_t milliseconds = 0;
};

// exit CODE: ends the viewer once the call being handled has been answered.
struct ExitStep {
    std::string where;  // "origin:line", for messages
    int code = 0;
};

// crash: ends the process at once, answering nothing.
struct CrashStep {
    std::string where;  // "origin:line", for messages
};

// hang: the viewer stops for good: the call being handled gets no answer, nothing more is read,
// and the process runs on, also after its connection has closed, until it is killed.
struct HangStep {
    std::string where;  // "origin:line", for messages
};

// empty reply: the two-way call being handled is answered with a reply that holds no values.
struct EmptyReplyStep {
    std::string where;  // "origin:line", for messages
};

using Step = std::variant<CallStep, KeepStep, ObserveStep, NotifyStep, PublishStep, WaitStep,
                          ExitStep, CrashStep, HangStep, EmptyReplyStep>;

// object NAME INTERFACE
struct ObjectDeclaration {
    std::string where;  // "origin:line", for messages
    std::string name;
    std::string interfaceName;
};

// answer OBJECT SELECTOR -> VALUE...: the out-values in selector order, then the result.
struct Answer {
    std::string where;  // "origin:line", for messages
    std::string object;
    std::string selector;
    std::vector<Literal> values;
};

// on OBJECT SELECTOR ... end: steps run when the call arrives, before it is answered.
struct Rule {
    std::string where;  // "origin:line", for messages
    std::string object;
    std::string selector;
    std::vector<Step> steps;
};

// A whole scenario. A later object, answer, rule or start block with the same key (name;
// object and selector; "start") replaces the earlier one in place.
struct Scenario {
    std::vector<ObjectDeclaration> objects;
    std::vector<Answer> answers;
    std::vector<Rule> rules;
    std::vector<Step> start;
};

}  // namespace viewer
