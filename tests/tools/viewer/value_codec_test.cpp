/*
 * Writes values into a message and reads them back, then feeds the reader messages that do not
 * hold what is asked for. Values are made from scenario literals with the parser and MakeValue, so
 * the tests rest on those as well as on the codec. A read is told the expected type, and has to
 * report a mismatch by returning false. Because messages are read in sequence, the tests also
 * depend on how far each read moves the reader.
 */
#include "value_codec.h"

#include <gtest/gtest.h>

#include "scenario.h"
#include "scenario_parser.h"
#include "value_binding.h"
#include "value_text.h"

namespace viewer {
namespace {

using remoting::ValueKind;

// Resolves nothing: a literal that refers to an object, an argument or a kept handle ends the test
// with a ScenarioError, so the cases have to be self-contained.
class LiteralsOnly final : public References {
  public:
    yu::SmartPtr<yom::ManagedObject> Object(const std::string&) override {
        throw ScenarioError("no objects here");
    }
    const Value& Argument(int) override { throw ScenarioError("no arguments here"); }
    yu::SmartPtr<yom::ManagedObject> Kept(const std::string&) override {
        throw ScenarioError("no kept handles here");
    }
};

// Parses the literal as the only value of an answer line and binds it to the type. Each call
// builds the value anew, so the expected text does not depend on the value that was written.
Value Make(const std::string& literal, remoting::ValueDescriptor type) {
    LiteralsOnly references;
    const Scenario scenario = ParseScenario("answer a X -> " + literal + "\n", "t");
    return MakeValue(scenario.answers.at(0).values.at(0), type, references);
}

// One message serves both for writing and reading within a test. The helper is built on a null
// object, and the handles written with it here are all null.
class ValueCodecTest : public ::testing::Test {
  protected:
    yom::MessagePtr m_message{new yom::Message()};
    yom::Helper m_helper{nullptr};
};

TEST_F(ValueCodecTest, EveryKindReadsBackAsWritten) {
    const struct {
        const char* literal;
        remoting::ValueDescriptor type;
    } cases[] = {
        {"\"t\\x01\\\"\"", {ValueKind::String, false, nullptr}},
        {"-2147483648", {ValueKind::Int32, false, nullptr}},
        {"4294967295", {ValueKind::UInt32, false, nullptr}},
        {"-32768", {ValueKind::Int16, false, nullptr}},
        {"'\\xFF'", {ValueKind::Char, false, nullptr}},
        {"true", {ValueKind::Boolean, false, nullptr}},
        {"-0.1", {ValueKind::Double, false, nullptr}},
        {"3.4e38", {ValueKind::Float, false, nullptr}},
        {"-9223372036854775808", {ValueKind::Int64, false, nullptr}},
        {"18446744073709551615", {ValueKind::UInt64, false, nullptr}},
        {"7", {ValueKind::Enum, false, "lmkapp::DisplayColorType"}},
        {"null", {ValueKind::Handle, false, "lmkapp::World"}},
        {"(1 2 3)", {ValueKind::DPoint3D, false, nullptr}},
        {"(-1 -2 -3)", {ValueKind::DVec3, false, nullptr}},
        {"(0.5 0.25 0.125 1)", {ValueKind::Color, false, nullptr}},
        {"(1 0 0 0 0 1 0 -1 0 10.5 20 30)", {ValueKind::Location, false, nullptr}},
        {"(0 0 0 1 2 3)", {ValueKind::FBox, false, nullptr}},
        {"(1 2 3 0 0 1)", {ValueKind::DPlane, false, nullptr}},
        {"[(\"a\" 1) (\"\" 4294967295)]", {ValueKind::Record, true, "lmkapp::GeometryReference"}},
        {"[\"x\" \"\" \"z\"]", {ValueKind::String, true, nullptr}},
        {"[]", {ValueKind::Int32, true, nullptr}},
        {"[null null]", {ValueKind::Handle, true, "lmkapp::Instance"}},
    };
    yom::MessageWriter writer(m_message);
    ValueWriting out{writer, m_helper};
    // All cases go into one message, back to back. A value that was written too long or read too
    // short would therefore upset the cases after it, not just its own.
    for (const auto& c : cases) {
        WriteValue(out, Make(c.literal, c.type));
    }
    yom::MessageReader reader(m_message);
    ValueReading in{reader, m_helper, m_message->Size()};
    for (const auto& c : cases) {
        Value value;
        // Stops at the first failure, since the reader's position can no longer be relied on for
        // the later cases.
        ASSERT_TRUE(ReadValue(in, c.type, value)) << c.literal;
        EXPECT_EQ(FormatValue(value), FormatValue(Make(c.literal, c.type))) << c.literal;
    }
    // Nothing may be left over: this catches a last value whose reading stops short of what was
    // written.
    EXPECT_TRUE(reader.AtEnd());
}

TEST_F(ValueCodecTest, AValueOfAnotherTypeDoesNotRead) {
    {
        yom::MessageWriter writer(m_message);
        writer.PushInt32Value(5);
    }
    yom::MessageReader reader(m_message);
    ValueReading in{reader, m_helper, m_message->Size()};
    Value value;
    // The two refused reads must leave the reader where it was, or the Int32 read after them could
    // not succeed. The last read fails because the single value has been used up.
    EXPECT_FALSE(ReadValue(in, {ValueKind::UInt32, false, nullptr}, value));
    EXPECT_FALSE(ReadValue(in, {ValueKind::Color, false, nullptr}, value));
    EXPECT_TRUE(ReadValue(in, {ValueKind::Int32, false, nullptr}, value));
    EXPECT_FALSE(ReadValue(in, {ValueKind::Int32, false, nullptr}, value));
}

TEST_F(ValueCodecTest, ACountBeyondTheMessageFailsBeforeAllocating) {
    {
        yom::MessageWriter writer(m_message);
        // The count promises 4294967295 strings while the message holds one. The reader has to
        // refuse it by the message's size, as making room for that many items first would exhaust
        // memory.
        writer.PushUInt32Value(0xFFFFFFFFu);
        writer.PushStringValue(yu::Symbol("only one"));
    }
    yom::MessageReader reader(m_message);
    ValueReading in{reader, m_helper, m_message->Size()};
    Value value;
    EXPECT_FALSE(ReadValue(in, {ValueKind::String, true, nullptr}, value));
    EXPECT_TRUE(value.items.empty());
}

TEST_F(ValueCodecTest, APartlyWrittenGeometryValueDoesNotRead) {
    {
        yom::MessageWriter writer(m_message);
        // Two of the three coordinates are present, so the read starts well and must still fail at
        // the third.
        writer.PushDoubleValue(1);
        writer.PushDoubleValue(2);
    }
    yom::MessageReader reader(m_message);
    ValueReading in{reader, m_helper, m_message->Size()};
    Value value;
    EXPECT_FALSE(ReadValue(in, {ValueKind::DPoint3D, false, nullptr}, value));
}

}  // namespace
}  // namespace viewer
