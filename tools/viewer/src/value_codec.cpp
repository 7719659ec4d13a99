/*
 * Moves values between messages and the Value form, with reading and writing as mirror images that
 * must agree on order and wire types. ReadValue and WriteValue choose by descriptor between
 * sequence, handle, fields and scalar, and come back to themselves for nested parts. Reading stops
 * at the first part that fails and passes false up through the levels. Writing reports nothing and
 * relies on each value holding its data in the member that fits its kind.
 */
#include "value_codec.h"

#include "interface_tables.h"

namespace viewer {

using remoting::ValueKind;

namespace {

// The caller sets out.type beforehand, and it alone selects the reader call. Narrow numbers go
// through a local of the exact wire type, because Value keeps them in wider members. The result
// counts only when true is returned; a failed read may still have stored the local's content.
bool ReadScalar(yom::MessageReader& reader, Value& out) {
    switch (out.type.kind) {
        case ValueKind::String: {
            yu::Symbol text;
            if (!reader.GetStringValue(text)) {
                return false;
            }
            out.text = text.str();
            return true;
        }
        case ValueKind::Int32: {
            std::int32_t number = 0;
            const bool read = reader.GetInt32Value(number);
            out.integer = number;
            return read;
        }
        case ValueKind::Int16: {
            std::int16_t number = 0;
            const bool read = reader.GetInt16Value(number);
            out.integer = number;
            return read;
        }
        case ValueKind::Int64:
            return reader.GetInt64Value(out.integer);
        case ValueKind::Char: {
            char character = 0;
            const bool read = reader.GetCharValue(character);
            out.integer = character;
            return read;
        }
        case ValueKind::Boolean:
            return reader.GetBooleanValue(out.flag);
        case ValueKind::UInt32:
        case ValueKind::Enum: {
            std::uint32_t number = 0;
            const bool read = reader.GetUInt32Value(number);
            out.unsignedInteger = number;
            return read;
        }
        case ValueKind::UInt64:
            return reader.GetUInt64Value(out.unsignedInteger);
        case ValueKind::Double:
            return reader.GetDoubleValue(out.real);
        case ValueKind::Float: {
            float number = 0;
            const bool read = reader.GetFloatValue(number);
            out.real = number;
            return read;
        }
        // Handles and composite kinds have their own readers, so a kind that ends up here has no
        // scalar form and fails the read.
        default:
            return false;
    }
}

bool ReadHandle(ValueReading& in, Value& out) {
    const char* expected = out.type.typeName;
    if (!in.helper.GetHandleValue(out.handle, yu::Symbol(expected), in.reader)) {
        return false;
    }
    // A negative position means that the object lacks the expected interface. Only the handle is
    // dropped; the read still succeeds, so the values after it can be decoded.
    if (out.handle && out.handle->BaseClassOffsetByName(yu::Symbol(expected)) < 0) {
        out.handle = nullptr;
    }
    return true;
}

// Expects out.items to be empty, as ReadValue leaves it, because the geometry branch appends. When
// a field fails, the items hold only part of the value.
bool ReadFields(ValueReading& in, Value& out) {
    if (out.type.kind == ValueKind::Record) {
        const remoting::RecordDescriptor& record = RecordNamed(out.type.typeName);
        out.items.resize(static_cast<std::size_t>(record.fieldCount));
        for (int i = 0; i < record.fieldCount; ++i) {
            if (!ReadValue(in, record.fields[i].type, out.items[static_cast<std::size_t>(i)])) {
                return false;
            }
        }
        return true;
    }
    const GeometryLayout layout = LayoutOf(out.type.kind);
    for (int i = 0; i < layout.floats + layout.doubles; ++i) {
        // With 9 floats and 3 doubles, as for a Location, indices 0 to 8 read Float and 9 to 11
        // read Double.
        Value field = ScalarValue(i < layout.floats ? ValueKind::Float : ValueKind::Double);
        if (!ReadScalar(in.reader, field)) {
            return false;
        }
        out.items.push_back(field);
    }
    return true;
}

bool ReadSequence(ValueReading& in, Value& out) {
    std::uint32_t count = 0;
    // The count comes from the peer and sizes the allocation below, so it is checked first: in a
    // message of 40 bytes, a count of 41 fails. The limit is the whole message, not what is left
    // of it, so a count that passes can still run out of elements in the loop.
    if (!in.reader.GetUInt32Value(count) || count > in.capacity) {
        return false;
    }
    const remoting::ValueDescriptor element = ElementOf(out.type);
    out.items.resize(count);
    for (Value& item : out.items) {
        if (!ReadValue(in, element, item)) {
            return false;
        }
    }
    return true;
}

// The casts undo the widening done on reading. They do not check ranges, so a value must already
// fit its kind, as MakeValue ensures for the numbers it takes from literals.
void WriteScalar(yom::MessageWriter& writer, const Value& value) {
    switch (value.type.kind) {
        case ValueKind::String:
            writer.PushStringValue(yu::Symbol(value.text));
            return;
        case ValueKind::Int32:
            writer.PushInt32Value(static_cast<std::int32_t>(value.integer));
            return;
        case ValueKind::Int16:
            writer.PushInt16Value(static_cast<std::int16_t>(value.integer));
            return;
        case ValueKind::Int64:
            writer.PushInt64Value(value.integer);
            return;
        case ValueKind::Char:
            writer.PushCharValue(static_cast<char>(value.integer));
            return;
        case ValueKind::Boolean:
            writer.PushBooleanValue(value.flag);
            return;
        case ValueKind::UInt32:
        case ValueKind::Enum:
            writer.PushUInt32Value(static_cast<std::uint32_t>(value.unsignedInteger));
            return;
        case ValueKind::UInt64:
            writer.PushUInt64Value(value.unsignedInteger);
            return;
        case ValueKind::Double:
            writer.PushDoubleValue(value.real);
            return;
        case ValueKind::Float:
            writer.PushFloatValue(static_cast<float>(value.real));
            return;
        default:
            return;
    }
}

void WriteHandle(ValueWriting& out, const Value& value) {
    std::int16_t offset = 0;
    if (value.handle && value.type.typeName) {
        const std::int16_t view =
            value.handle->BaseClassOffsetByName(yu::Symbol(value.type.typeName));
        // A negative position, for an interface the object does not list, becomes 0, so the handle
        // then goes out as the object's own interface.
        offset = view > 0 ? view : 0;
    }
    out.helper.PushHandleValue(value.handle, offset, out.writer);
}

}  // namespace

bool ReadValue(ValueReading& in, const remoting::ValueDescriptor& type, Value& out) {
    // Clears what an earlier use left behind, which the appending readers depend on. Since this
    // also resets out.type, the type passed in must not be a reference to that same member.
    out = Value();
    out.type = type;
    if (type.sequence) {
        return ReadSequence(in, out);
    }
    if (type.kind == ValueKind::Handle) {
        return ReadHandle(in, out);
    }
    if (type.kind == ValueKind::Record || IsGeometry(type.kind)) {
        return ReadFields(in, out);
    }
    return ReadScalar(in.reader, out);
}

void WriteValue(ValueWriting& out, const Value& value) {
    if (value.type.sequence) {
        // An empty sequence still writes its count of 0, which the reader needs in order to know
        // where the next value starts.
        out.writer.PushUInt32Value(static_cast<std::uint32_t>(value.items.size()));
        for (const Value& item : value.items) {
            WriteValue(out, item);
        }
        return;
    }
    if (value.type.kind == ValueKind::Handle) {
        WriteHandle(out, value);
        return;
    }
    // No count is written: the receiver knows the number of fields from the type, so items must
    // hold exactly the fields of the descriptor.
    if (value.type.kind == ValueKind::Record || IsGeometry(value.type.kind)) {
        for (const Value& item : value.items) {
            WriteValue(out, item);
        }
        return;
    }
    WriteScalar(out.writer, value);
}

}  // namespace viewer
