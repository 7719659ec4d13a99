/*
 * Checks the text that values are turned into, the notation that logs and scenarios share. Scalars
 * are built by hand by setting the field that belongs to their kind, while sequences and groups
 * nest further values in items. The expected texts also pin down what a default value looks like.
 */
#include "value_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace viewer {
namespace {

using remoting::ValueKind;

Value Of(ValueKind kind) {
    return ScalarValue(kind);
}

TEST(ValueTextTest, WritesEveryScalarKind) {
    Value text = Of(ValueKind::String);
    text.text = "a \"b\"\n";
    Value int32 = Of(ValueKind::Int32);
    int32.integer = -7;
    Value int64 = Of(ValueKind::Int64);
    int64.integer = std::numeric_limits<std::int64_t>::min();
    Value character = Of(ValueKind::Char);
    character.integer = '\'';
    Value flag = Of(ValueKind::Boolean);
    flag.flag = true;
    Value uint64 = Of(ValueKind::UInt64);
    uint64.unsignedInteger = std::numeric_limits<std::uint64_t>::max();
    Value real = Of(ValueKind::Double);
    real.real = 0.1;
    Value single = Of(ValueKind::Float);
    // As a double this is about 0.100000001490116, so the text 0.1 comes out only if the value is
    // formatted with the precision of a Float.
    single.real = static_cast<float>(0.1);
    Value whole = Of(ValueKind::Double);
    whole.real = -3.0;

    const struct {
        Value value;
        const char* text;
    } cases[] = {
        {text, "\"a \\\"b\\\"\\n\""},
        {int32, "-7"},
        {int64, "-9223372036854775808"},
        {character, "'\\''"},
        {flag, "true"},
        {Of(ValueKind::Boolean), "false"},
        {uint64, "18446744073709551615"},
        {real, "0.1"},
        {single, "0.1"},
        {whole, "-3"},
        {Of(ValueKind::Handle), "null"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatValue(c.value), c.text);
    }
}

TEST(ValueTextTest, WritesSequencesAndGroupsNested) {
    Value color = DefaultValue({ValueKind::Color, false, nullptr});
    EXPECT_EQ(FormatValue(color), "(0 0 0 1)");
    // A sequence carries its element type and the sequence flag itself, so it prints as [] even
    // with no items to tell its kind.
    Value points;
    points.type = {ValueKind::DPoint3D, true, nullptr};
    EXPECT_EQ(FormatValue(points), "[]");
    points.items.push_back(DefaultValue({ValueKind::DPoint3D, false, nullptr}));
    points.items.push_back(DefaultValue({ValueKind::DPoint3D, false, nullptr}));
    // Item 2 of the second point is its third coordinate, hence the 2.5 at the very end.
    points.items[1].items[2].real = 2.5;
    EXPECT_EQ(FormatValue(points), "[(0 0 0) (0 0 2.5)]");
    // The default location is the identity: nine matrix entries, then the origin's three
    // coordinates.
    EXPECT_EQ(FormatValue(DefaultValue({ValueKind::Location, false, nullptr})),
              "(1 0 0 0 1 0 0 0 1 0 0 0)");
    // Each value is preceded by a space, so the result can be appended straight to a selector.
    EXPECT_EQ(FormatValues({Of(ValueKind::Int32), Of(ValueKind::String)}), " 0 \"\"");
}

}  // namespace
}  // namespace viewer
