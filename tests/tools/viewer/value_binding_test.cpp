/*
 * Checks how a literal from a scenario becomes a value of the type a parameter asks for, and what
 * is said when it cannot. Each case goes through the real scenario parser, then MakeValue. An
 * accepted value is compared by its formatted text, a refused one by the exact message of its
 * ScenarioError. NoReferences stands in for the running scenario, so a name that a literal refers
 * to is refused, and $0 is the one reference that resolves.
 */
#include "value_binding.h"

#include <gtest/gtest.h>

#include "line_tokens.h"
#include "scenario.h"
#include "scenario_parser.h"
#include "value_text.h"

namespace viewer {
namespace {

using remoting::ValueKind;

// No object, argument or kept handle is known: only literals bind.
class NoReferences final : public References {
  public:
    yu::SmartPtr<yom::ManagedObject> Object(const std::string& name) override {
        throw ScenarioError("no object @" + name);
    }
    // Index 0 is the one argument that exists; any other index throws, which is where the message
    // "no $1" comes from.
    const Value& Argument(int index) override {
        if (index != 0) {
            throw ScenarioError("no $" + std::to_string(index));
        }
        return m_argument;
    }
    yu::SmartPtr<yom::ManagedObject> Kept(const std::string& name) override {
        throw ScenarioError("nothing kept as " + name);
    }
    // The Int32 type matters: a reference keeps the type of its argument, so $0 binds to an Int32
    // parameter and is refused for a String.
    Value m_argument = ScalarValue(ValueKind::Int32);
};

// The literal of a scenario value text, as an answer line would hold it.
Literal Parse(const std::string& text) {
    // Wraps the text in a single answer line and takes the first value of the first answer. Text
    // that holds several values would lose all but the first, and at() throws if the parser yields
    // none.
    return ParseScenario("answer a X -> " + text + "\n", "t").answers.at(0).values.at(0);
}

std::string Bound(const std::string& literal, remoting::ValueDescriptor type) {
    NoReferences references;
    // Gives $0 a value other than the default, so that the text 41 can only come from this
    // argument.
    references.m_argument.integer = 41;
    return FormatValue(MakeValue(Parse(literal), type, references));
}

TEST(ValueBindingTest, LiteralsTakeTheirParametersTypes) {
    // The numbers sit at the edges of their kinds: 0x7FFF is 32767, the largest Int16, and
    // 4294967295 the largest UInt32. A number given for a Char is taken as its code, so 10 reads
    // as a line feed.
    const struct {
        const char* literal;
        remoting::ValueDescriptor type;
        const char* text;
    } cases[] = {
        {"\"x\"", {ValueKind::String, false, nullptr}, "\"x\""},
        {"-2147483648", {ValueKind::Int32, false, nullptr}, "-2147483648"},
        {"0x7FFF", {ValueKind::Int16, false, nullptr}, "32767"},
        {"4294967295", {ValueKind::UInt32, false, nullptr}, "4294967295"},
        {"'c'", {ValueKind::Char, false, nullptr}, "'c'"},
        {"10", {ValueKind::Char, false, nullptr}, "'\\n'"},
        {"true", {ValueKind::Boolean, false, nullptr}, "true"},
        {"2", {ValueKind::Double, false, nullptr}, "2"},
        {"1.25e2", {ValueKind::Float, false, nullptr}, "125"},
        {"-9223372036854775808", {ValueKind::Int64, false, nullptr}, "-9223372036854775808"},
        {"18446744073709551615", {ValueKind::UInt64, false, nullptr}, "18446744073709551615"},
        {"3", {ValueKind::Enum, false, "lmkapp::OrientationType"}, "3"},
        {"null", {ValueKind::Handle, false, "lmkapp::World"}, "null"},
        {"[\"a\" \"\"]", {ValueKind::String, true, nullptr}, "[\"a\" \"\"]"},
        {"[]", {ValueKind::Int32, true, nullptr}, "[]"},
        {"[(1 2 3) (4 5 6.5)]", {ValueKind::DPoint3D, true, nullptr}, "[(1 2 3) (4 5 6.5)]"},
        {"(0.5 0.25 1 1)", {ValueKind::Color, false, nullptr}, "(0.5 0.25 1 1)"},
        {"$0", {ValueKind::Int32, false, nullptr}, "41"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Bound(c.literal, c.type), c.text) << c.literal;
    }
}

TEST(ValueBindingTest, RefusesLiteralsThatDoNotFit) {
    // 2147483648 is one more than an Int32 holds, and 4294967296 one more than 32 unsigned bits
    // hold, which bounds an enumeration too. The messages for @world, kept and $1 are those thrown
    // by NoReferences, so MakeValue must let them through unchanged.
    const struct {
        const char* literal;
        remoting::ValueDescriptor type;
        const char* message;
    } cases[] = {
        {"1", {ValueKind::String, false, nullptr}, "expected a String, not 1"},
        {"2147483648",
         {ValueKind::Int32, false, nullptr},
         "expected an Int32, not 2147483648 (out of range or not whole)"},
        {"1.5",
         {ValueKind::Int64, false, nullptr},
         "expected an Int64, not 1.5 (out of range or not whole)"},
        {"-1",
         {ValueKind::UInt32, false, nullptr},
         "expected a UInt32, not -1 (out of range or not whole)"},
        {"4294967296",
         {ValueKind::Enum, false, "lmkapp::OrientationType"},
         "expected an enumeration lmkapp::OrientationType, not 4294967296 (out of range or not "
         "whole)"},
        {"1", {ValueKind::Boolean, false, nullptr}, "expected a Boolean, not 1"},
        {"\"t\"",
         {ValueKind::Handle, false, "lmkapp::World"},
         "expected a handle of lmkapp::World, not a text"},
        {"@world", {ValueKind::Handle, false, "lmkapp::World"}, "no object @world"},
        {"kept", {ValueKind::Handle, false, "lmkapp::World"}, "nothing kept as kept"},
        {"(1 2)",
         {ValueKind::DPoint3D, false, nullptr},
         "expected a yg::DPoint3D, not a group (...) of 3 values"},
        {"1", {ValueKind::String, true, nullptr}, "expected a sequence of String, not 1"},
        {"$0", {ValueKind::String, false, nullptr}, "$0 is an Int32, not a String"},
        {"$1", {ValueKind::Int32, false, nullptr}, "no $1"},
    };
    for (const auto& c : cases) {
        NoReferences references;
        try {
            MakeValue(Parse(c.literal), c.type, references);
            // Reached only if MakeValue returned; without it an accepted literal would pass
            // unnoticed.
            ADD_FAILURE() << "accepted: " << c.literal;
        } catch (const ScenarioError& error) {
            EXPECT_STREQ(error.what(), c.message) << c.literal;
        }
    }
}

}  // namespace
}  // namespace viewer
