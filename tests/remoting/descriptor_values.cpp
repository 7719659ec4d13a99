/*
 * Turns marshalled values into text and writes fixed sample values, both led by the same type
 * descriptors, so tests can compare what went over the wire as strings. DecodeValue and
 * WriteCannedValue deal with sequences and pass single elements to a switch on the kind; records
 * come back to them field by field, which lets records and sequences nest. The two switches must
 * agree on the wire form of each kind. A failed read stops the decoding at once and leaves the
 * text built so far in place.
 */
#include "descriptor_values.h"

#include <sstream>

#include "remoting/fixture_descriptors.h"
#include "yom/proxy_object.h"

namespace remoting_test {

namespace {

template <class T>
bool DecodeScalar(remoting::Reading& in, std::string& text) {
    T value{};
    if (!remoting::Read(in, value)) {
        return false;
    }
    std::ostringstream stream;
    // The unary plus promotes small integers and bool to int, so they print as numbers: true
    // becomes 1. A char is kept out of this branch and prints as the character itself.
    if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, char>) {
        stream << +value;
    } else {
        stream << value;
    }
    text += stream.str();
    return true;
}

// Joins the numbers in parentheses. The separator starts as the opening bracket and becomes a
// comma after the first number, so 1, 2, 3 gives (1,2,3) without a special case.
template <class... Numbers>
std::string Tuple(Numbers... numbers) {
    std::ostringstream stream;
    const char* separator = "(";
    ((stream << separator << numbers, separator = ","), ...);
    stream << ")";
    return stream.str();
}

// The render function also fixes T: passing RenderPoint makes this read a DPoint3D, so the type
// read and the type shown cannot differ. Nothing is appended if the read fails.
template <class T>
bool DecodeComposite(remoting::Reading& in, std::string& text, std::string (*render)(const T&)) {
    T value;
    if (!remoting::Read(in, value)) {
        return false;
    }
    text += render(value);
    return true;
}

std::string RenderPoint(const yg::DPoint3D& p) {
    return Tuple(p.x, p.y, p.z);
}
std::string RenderVector(const yg::DVec3& v) {
    return Tuple(v.x, v.y, v.z);
}
std::string RenderColor(const yg::Color& c) {
    return Tuple(c.r, c.g, c.b, c.a);
}
std::string RenderBox(const yg::FBox& b) {
    return Tuple(b.low.x, b.low.y, b.low.z, b.high.x, b.high.y, b.high.z);
}
// Gives three groups in a row: the point, the normal and the constant in brackets of its own.
std::string RenderPlane(const yg::DPlane& p) {
    return RenderPoint(p.GetPoint()) + RenderVector(p.GetNormal()) + Tuple(p.GetConstant());
}
// The nine matrix numbers come first, in the order Get fills them, followed by the position as a
// second group.
std::string RenderLocation(const yg::Location& l) {
    float m[9];
    l.GetMat().Get(m);
    return Tuple(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]) + RenderPoint(l.GetPos());
}

// Tells three outcomes apart: a null handle gives null, a proxy gives its interface name, an at
// sign and its value, and an object that is not a proxy gives own. The proxy's value is part of
// the text, so two proxies of one interface can be told apart.
bool DecodeHandle(remoting::Reading& in, const char* interfaceName, std::string& text) {
    yu::SmartPtr<yom::ManagedObject> object;
    if (!in.helper->GetHandleValue(object, interfaceName, in.reader)) {
        return false;
    }
    if (!object) {
        text += "null";
    } else if (auto* proxy = dynamic_cast<yom::ProxyObject*>(object.get())) {
        text += object->GetBaseClass(0).str() + "@" + std::to_string(proxy->GetValue());
    } else {
        text += "own";
    }
    return true;
}

// Writes the fields in descriptor order between braces, with no names, so a record of an Int32 5
// and a true Boolean gives {5,1}. The name must be one that the fixture descriptors know.
bool DecodeRecord(remoting::Reading& in, const char* name, std::string& text) {
    const remoting::RecordDescriptor* record = remoting::FixtureDescriptors().FindRecord(name);
    text += "{";
    for (int index = 0; index < record->fieldCount; ++index) {
        if (index > 0) {
            text += ",";
        }
        // Goes through DecodeValue and not DecodeElement, because a field may itself be a
        // sequence.
        if (!DecodeValue(in, record->fields[index].type, text)) {
            return false;
        }
    }
    text += "}";
    return true;
}

// Reads one value of the given kind and ignores the sequence flag, which DecodeValue has already
// dealt with. The kind None has no wire form and counts as a failed read.
bool DecodeElement(remoting::Reading& in, const remoting::ValueDescriptor& type,
                   std::string& text) {
    using remoting::ValueKind;
    switch (type.kind) {
        case ValueKind::String:
            return DecodeScalar<yu::Symbol>(in, text);
        case ValueKind::Int32:
            return DecodeScalar<std::int32_t>(in, text);
        case ValueKind::UInt32:
            return DecodeScalar<std::uint32_t>(in, text);
        case ValueKind::Int16:
            return DecodeScalar<std::int16_t>(in, text);
        case ValueKind::Char:
            return DecodeScalar<char>(in, text);
        case ValueKind::Boolean:
            return DecodeScalar<bool>(in, text);
        case ValueKind::Double:
            return DecodeScalar<double>(in, text);
        case ValueKind::Float:
            return DecodeScalar<float>(in, text);
        case ValueKind::Int64:
            return DecodeScalar<std::int64_t>(in, text);
        case ValueKind::UInt64:
            return DecodeScalar<std::uint64_t>(in, text);
        case ValueKind::Enum:
            // An enum travels as an unsigned 32-bit number, so the text shows the number and not a
            // name.
            return DecodeScalar<std::uint32_t>(in, text);
        case ValueKind::Handle:
            return DecodeHandle(in, type.typeName, text);
        case ValueKind::Record:
            return DecodeRecord(in, type.typeName, text);
        case ValueKind::DPoint3D:
            return DecodeComposite(in, text, &RenderPoint);
        case ValueKind::DVec3:
            return DecodeComposite(in, text, &RenderVector);
        case ValueKind::Color:
            return DecodeComposite(in, text, &RenderColor);
        case ValueKind::Location:
            return DecodeComposite(in, text, &RenderLocation);
        case ValueKind::FBox:
            return DecodeComposite(in, text, &RenderBox);
        case ValueKind::DPlane:
            return DecodeComposite(in, text, &RenderPlane);
        case ValueKind::None:
            break;
    }
    return false;
}

// The counterpart of DecodeElement: what it writes for a kind must be what that function reads.
// The object is used for handles alone, including those inside records, and may be null; the kind
// None writes nothing.
void WriteCannedElement(remoting::Writing& out, const remoting::ValueDescriptor& type,
                        const yu::SmartPtr<yom::ManagedObject>& object) {
    using remoting::ValueKind;
    using remoting::Write;
    switch (type.kind) {
        case ValueKind::String:
            return Write(out, yu::Symbol(canned::kString));
        case ValueKind::Int32:
            return Write(out, canned::kInt32);
        case ValueKind::UInt32:
            return Write(out, canned::kUInt32);
        case ValueKind::Int16:
            return Write(out, canned::kInt16);
        case ValueKind::Char:
            return Write(out, canned::kChar);
        case ValueKind::Boolean:
            return Write(out, canned::kBoolean);
        case ValueKind::Double:
            return Write(out, canned::kDouble);
        case ValueKind::Float:
            return Write(out, canned::kFloat);
        case ValueKind::Int64:
            return Write(out, canned::kInt64);
        case ValueKind::UInt64:
            return Write(out, canned::kUInt64);
        case ValueKind::Enum:
            return Write(out, canned::kEnum);
        case ValueKind::Handle:
            return out.helper->PushHandleValue(object, 0, out.writer);
        case ValueKind::Record: {
            const remoting::RecordDescriptor* record =
                remoting::FixtureDescriptors().FindRecord(type.typeName);
            for (int index = 0; index < record->fieldCount; ++index) {
                // Passes the same object down, so all single handles in nested records refer to
                // it.
                WriteCannedValue(out, record->fields[index].type, object);
            }
            return;
        }
        case ValueKind::DPoint3D:
            return Write(out, yg::DPoint3D(1, 2, 3));
        case ValueKind::DVec3:
            return Write(out, yg::DVec3(4, 5, 6));
        case ValueKind::Color:
            return Write(out, yg::Color(0.5f, 0.25f, 0.125f, 1.0f));
        case ValueKind::Location: {
            // The components all differ, so a swapped or skipped one changes the decoded text.
            const float matrix[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
            return Write(out, yg::Location(yg::FMat33(matrix), yg::DPoint3D(10, 11, 12)));
        }
        case ValueKind::FBox: {
            yg::FBox box;
            box.low = yg::FPoint3D(1, 2, 3);
            box.high = yg::FPoint3D(4, 5, 6);
            return Write(out, box);
        }
        case ValueKind::DPlane:
            return Write(out, yg::DPlane(yg::DPoint3D(1, 2, 3), yg::DVec3(0, 0, 1)));
        case ValueKind::None:
            return;
    }
}

}  // namespace

// A sequence is an unsigned 32-bit count followed by its elements. A count of 0 gives [], and a
// count of 2 with the values 7 and 8 gives [7,8].
bool DecodeValue(remoting::Reading& in, const remoting::ValueDescriptor& type, std::string& text) {
    if (!type.sequence) {
        return DecodeElement(in, type, text);
    }
    std::uint32_t count = 0;
    if (!in.reader.GetUInt32Value(count)) {
        return false;
    }
    text += "[";
    for (std::uint32_t index = 0; index < count; ++index) {
        if (index > 0) {
            text += ",";
        }
        if (!DecodeElement(in, type, text)) {
            return false;
        }
    }
    text += "]";
    return true;
}

void WriteCannedValue(remoting::Writing& out, const remoting::ValueDescriptor& type,
                      const yu::SmartPtr<yom::ManagedObject>& object) {
    if (!type.sequence) {
        WriteCannedElement(out, type, object);
        return;
    }
    // The count must match the two element writes below, or the reader would take the following
    // bytes for elements or leave some behind.
    out.writer.PushUInt32Value(2);
    WriteCannedElement(out, type, object);
    // The second handle of a sequence is null, so one sequence covers both a set and an empty
    // handle when object is set. Other kinds write the same element twice.
    WriteCannedElement(out, type, type.kind == remoting::ValueKind::Handle ? nullptr : object);
}

}  // namespace remoting_test
