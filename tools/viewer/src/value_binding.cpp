/*
 * Turns parsed scenario literals into typed values, led by the descriptor of the type that is
 * wanted. MakeValue settles argument references first, then sequences, handles, values written as
 * groups, and scalars; it calls itself for elements and fields, so nested literals pass the same
 * checks. References supplies the objects, kept handles and call arguments that literals point to.
 * A literal that does not fit ends in a ScenarioError naming the wanted type and what was written.
 */
#include "value_binding.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <utility>

#include "interface_tables.h"
#include "scenario.h"

namespace viewer {

using remoting::ValueKind;

namespace {

// The scalar wire types first: their names are those of the scenario's "notify" steps.
constexpr std::pair<ValueKind, const char*> kKindNames[] = {
    {ValueKind::String, "String"},
    {ValueKind::Int32, "Int32"},
    {ValueKind::UInt32, "UInt32"},
    {ValueKind::Int16, "Int16"},
    {ValueKind::Char, "Char"},
    {ValueKind::Boolean, "Boolean"},
    {ValueKind::Double, "Double"},
    {ValueKind::Float, "Float"},
    {ValueKind::Int64, "Int64"},
    {ValueKind::UInt64, "UInt64"},
    {ValueKind::Enum, "enumeration"},
    {ValueKind::Handle, "handle"},
    {ValueKind::Record, "record"},
    {ValueKind::DPoint3D, "yg::DPoint3D"},
    {ValueKind::DVec3, "yg::DVec3"},
    {ValueKind::Color, "yg::Color"},
    {ValueKind::Location, "yg::Location"},
    {ValueKind::FBox, "yg::FBox"},
    {ValueKind::DPlane, "yg::DPlane"},
    {ValueKind::None, "nothing"},
};
// Counts the entries from String to UInt64, the part of the table that WireKindNamed searches.
// Adding or moving a scalar entry means adjusting it: with 11, "enumeration" would pass as a wire
// type's name.
constexpr std::size_t kScalarKinds = 10;

const char* KindName(ValueKind kind) {
    for (const auto& [candidate, name] : kKindNames) {
        if (candidate == kind) {
            return name;
        }
    }
    return "?";
}

// Leaves the sequence flag aside, so that DescribeType can put the result after "a sequence of ".
// A type name follows the kind: "handle of X" for a handle, "record X" for a record.
std::string ElementText(const remoting::ValueDescriptor& type) {
    std::string text = KindName(type.kind);
    if (type.typeName) {
        text += type.kind == ValueKind::Handle ? " of " : " ";
        text += type.typeName;
    }
    return text;
}

// Texts, characters, lists and groups are named by their form alone, which keeps the error message
// to a short line whatever they contain.
std::string LiteralText(const Literal& literal) {
    switch (literal.kind) {
        case Literal::Kind::Number:
            return literal.text;
        case Literal::Kind::Text:
            return "a text";
        case Literal::Kind::Character:
            return "a character";
        case Literal::Kind::True:
            return "true";
        case Literal::Kind::False:
            return "false";
        case Literal::Kind::Null:
            return "null";
        case Literal::Kind::Object:
            return "@" + literal.text;
        case Literal::Kind::Argument:
            return "$" + std::to_string(literal.index);
        case Literal::Kind::Kept:
            return literal.text;
        case Literal::Kind::List:
            return "a list [...]";
        case Literal::Kind::Group:
            return "a group (...)";
    }
    return "?";
}

// Being noreturn, it can end a path of a function that returns a value, as in the default case of
// Handle. The reason is appended as it stands, so it has to bring its own leading blank.
[[noreturn]] void Misfit(const Literal& literal, const remoting::ValueDescriptor& type,
                         const std::string& why = "") {
    throw ScenarioError("expected " + DescribeType(type) + ", not " + LiteralText(literal) + why);
}

bool IsInteger(ValueKind kind) {
    return kind == ValueKind::Int32 || kind == ValueKind::Int16 || kind == ValueKind::Int64 ||
           kind == ValueKind::Char;
}

bool IsUnsigned(ValueKind kind) {
    return kind == ValueKind::UInt32 || kind == ValueKind::UInt64 || kind == ValueKind::Enum;
}

// Limits start at the full 64 bits, which Int64 keeps, and narrow for the smaller kinds. For
// Int16, 40000 converts without trouble but is turned down because it exceeds 32767.
void SignedNumber(const Literal& literal, const remoting::ValueDescriptor& type, Value& value) {
    std::int64_t low = std::numeric_limits<std::int64_t>::min();
    std::int64_t high = std::numeric_limits<std::int64_t>::max();
    if (type.kind == ValueKind::Int32) {
        low = std::numeric_limits<std::int32_t>::min();
        high = std::numeric_limits<std::int32_t>::max();
    } else if (type.kind == ValueKind::Int16) {
        low = std::numeric_limits<std::int16_t>::min();
        high = std::numeric_limits<std::int16_t>::max();
    } else if (type.kind == ValueKind::Char) {
        // Accepts a byte in its signed and its unsigned reading, so both -23 and 233 can write the
        // byte 0xE9.
        low = -128;
        high = 255;
    }
    char* end = nullptr;
    // The conversion sets errno on overflow but does not clear it on success, so a value left by
    // an earlier call would look like a failure here.
    errno = 0;
    // Base 0 takes the base from the prefix: "0x10" is 16 and "010" is 8. For "1.5" the conversion
    // stops at the point, and the test of end then refuses the literal.
    const long long number = std::strtoll(literal.text.c_str(), &end, 0);
    if (*end != '\0' || errno != 0 || number < low || number > high) {
        Misfit(literal, type, " (out of range or not whole)");
    }
    // Going through char gives a number the same form as a character literal: where char is
    // signed, 233 is stored as -23.
    value.integer = type.kind == ValueKind::Char ? static_cast<char>(number) : number;
}

void UnsignedNumber(const Literal& literal, const remoting::ValueDescriptor& type, Value& value) {
    // UInt32 and Enum share the 32-bit limit, since the codec writes both as UInt32.
    const std::uint64_t high = type.kind == ValueKind::UInt64
                                   ? std::numeric_limits<std::uint64_t>::max()
                                   : std::numeric_limits<std::uint32_t>::max();
    char* end = nullptr;
    errno = 0;
    const unsigned long long number = std::strtoull(literal.text.c_str(), &end, 0);
    // The sign needs its own test because strtoull accepts it and negates the result: "-1" becomes
    // the largest 64-bit number without an error and would pass for a UInt64.
    if (literal.text[0] == '-' || *end != '\0' || errno != 0 || number > high) {
        Misfit(literal, type, " (out of range or not whole)");
    }
    value.unsignedInteger = number;
}

void RealNumber(const Literal& literal, const remoting::ValueDescriptor& type, Value& value) {
    char* end = nullptr;
    // Whole numbers and exponents are accepted too, so "2" fits a Double. A Float also stays in
    // double precision here and is narrowed when the codec writes it.
    value.real = std::strtod(literal.text.c_str(), &end);
    if (*end != '\0') {
        Misfit(literal, type);
    }
}

// The branches for texts, characters and truth values come first; past them only a number can
// still fit. A Char therefore takes either form, 'A' or 65 with the same result, while a number
// given for a String or Boolean reaches the last branch and is refused.
Value Scalar(const Literal& literal, const remoting::ValueDescriptor& type) {
    Value value;
    value.type = type;
    const Literal::Kind kind = literal.kind;
    if (type.kind == ValueKind::String && kind == Literal::Kind::Text) {
        value.text = literal.text;
    } else if (type.kind == ValueKind::Char && kind == Literal::Kind::Character) {
        value.integer = literal.text[0];
    } else if (type.kind == ValueKind::Boolean &&
               (kind == Literal::Kind::True || kind == Literal::Kind::False)) {
        value.flag = kind == Literal::Kind::True;
    } else if (kind != Literal::Kind::Number) {
        Misfit(literal, type);
    } else if (IsInteger(type.kind)) {
        SignedNumber(literal, type, value);
    } else if (IsUnsigned(type.kind)) {
        UnsignedNumber(literal, type, value);
    } else if (type.kind == ValueKind::Double || type.kind == ValueKind::Float) {
        RealNumber(literal, type, value);
    } else {
        Misfit(literal, type);
    }
    return value;
}

// A null literal returns the value untouched, since its handle starts out null. The interface
// named by the type is not compared here; the codec looks it up when it writes the handle.
Value Handle(const Literal& literal, const remoting::ValueDescriptor& type,
             References& references) {
    Value value;
    value.type = type;
    switch (literal.kind) {
        case Literal::Kind::Null:
            return value;
        case Literal::Kind::Object:
            value.handle = references.Object(literal.text);
            return value;
        case Literal::Kind::Kept:
            value.handle = references.Kept(literal.text);
            return value;
        default:
            Misfit(literal, type);
    }
}

// Brings records and geometry values to one list of field types, so that a single loop can build
// both. The group must give each field: a Location takes exactly 12 values, and none is filled in
// by default.
Value Fields(const Literal& literal, const remoting::ValueDescriptor& type,
             References& references) {
    if (literal.kind != Literal::Kind::Group) {
        Misfit(literal, type);
    }
    std::vector<remoting::ValueDescriptor> fields;
    if (type.kind == ValueKind::Record) {
        const remoting::RecordDescriptor& record = RecordNamed(type.typeName);
        for (int i = 0; i < record.fieldCount; ++i) {
            fields.push_back(record.fields[i].type);
        }
    } else {
        const GeometryLayout layout = LayoutOf(type.kind);
        // Floats before doubles is the order in which the codec reads geometry, and the items are
        // written in the order they are stored.
        fields.assign(static_cast<std::size_t>(layout.floats), {ValueKind::Float, false, nullptr});
        fields.insert(fields.end(), static_cast<std::size_t>(layout.doubles),
                      {ValueKind::Double, false, nullptr});
    }
    // Must come before the loop, which uses one index for both lists.
    if (literal.items.size() != fields.size()) {
        Misfit(literal, type, " of " + std::to_string(fields.size()) + " values");
    }
    Value value;
    value.type = type;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        value.items.push_back(MakeValue(literal.items[i], fields[i], references));
    }
    return value;
}

Value FromArgument(const Literal& literal, const remoting::ValueDescriptor& type,
                   References& references) {
    // Works on a copy, so changing the type below leaves the call's own argument as it was.
    Value value = references.Argument(literal.index);
    if (value.type.kind != type.kind || value.type.sequence != type.sequence) {
        throw ScenarioError("$" + std::to_string(literal.index) + " is " +
                            DescribeType(value.type) + ", not " + DescribeType(type));
    }
    // Kind and sequence flag agree at this point, but the type name may differ. Taking the wanted
    // descriptor makes a handle received as one interface go out with the position of the
    // interface expected here.
    value.type = type;
    return value;
}

}  // namespace

remoting::ValueKind WireKindNamed(const std::string& name) {
    // Stops before the composite kinds, so "handle" or "record" gives None just like an unknown
    // name.
    for (std::size_t i = 0; i < kScalarKinds; ++i) {
        if (name == kKindNames[i].second) {
            return kKindNames[i].first;
        }
    }
    return ValueKind::None;
}

std::string DescribeType(const remoting::ValueDescriptor& type) {
    if (type.sequence) {
        return "a sequence of " + ElementText(type);
    }
    const std::string text = ElementText(type);
    const bool vowelSound = text[0] == 'I' || text[0] == 'e';  // Int32, enumeration; not UInt32
    return (vowelSound ? "an " : "a ") + text;
}

Value MakeValue(const Literal& literal, const remoting::ValueDescriptor& type,
                References& references) {
    // Comes before the sequence test because one $N can stand for a whole sequence, where
    // otherwise only a list is accepted.
    if (literal.kind == Literal::Kind::Argument) {
        return FromArgument(literal, type, references);
    }
    if (type.sequence) {
        if (literal.kind != Literal::Kind::List) {
            Misfit(literal, type);
        }
        Value value;
        value.type = type;
        for (const Literal& item : literal.items) {
            // ElementOf clears the sequence flag; with the flag still set, the recursion would
            // demand a list for each element.
            value.items.push_back(MakeValue(item, ElementOf(type), references));
        }
        return value;
    }
    if (type.kind == ValueKind::Handle) {
        return Handle(literal, type, references);
    }
    if (type.kind == ValueKind::Record || IsGeometry(type.kind)) {
        return Fields(literal, type, references);
    }
    return Scalar(literal, type);
}

}  // namespace viewer
