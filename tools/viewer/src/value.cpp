/*
 * Holds the split of geometry kinds into floats and doubles and builds the default value of a
 * described type from it. DefaultValue leaves sequences and scalars bare and fills the items of
 * geometry values and records, coming back to itself for each record field. A kind counts as
 * geometry exactly when its layout here is not empty.
 */
#include "value.h"

#include "interface_tables.h"

namespace viewer {

using remoting::ValueKind;

GeometryLayout LayoutOf(ValueKind kind) {
    switch (kind) {
        case ValueKind::DPoint3D:
        case ValueKind::DVec3:
            return {0, 3};
        case ValueKind::Color:
            return {4, 0};
        case ValueKind::Location:
            return {9, 3};
        case ValueKind::FBox:
            return {6, 0};
        case ValueKind::DPlane:
            return {0, 6};
        default:
            return {0, 0};
    }
}

bool IsGeometry(ValueKind kind) {
    const GeometryLayout layout = LayoutOf(kind);
    return layout.floats + layout.doubles > 0;
}

remoting::ValueDescriptor ElementOf(const remoting::ValueDescriptor& type) {
    return {type.kind, false, type.typeName};
}

Value ScalarValue(ValueKind kind) {
    Value value;
    value.type = {kind, false, nullptr};
    return value;
}

namespace {

Value DefaultGeometry(const remoting::ValueDescriptor& type) {
    Value value;
    value.type = type;
    const GeometryLayout layout = LayoutOf(type.kind);
    for (int i = 0; i < layout.floats; ++i) {
        value.items.push_back(ScalarValue(ValueKind::Float));
    }
    for (int i = 0; i < layout.doubles; ++i) {
        value.items.push_back(ScalarValue(ValueKind::Double));
    }
    if (type.kind == ValueKind::Color) {
        value.items[3].real = 1.0;
    }
    if (type.kind == ValueKind::Location) {
        // The diagonal of the 3x3 matrix in items 0 to 8, the same indices by row or by column;
        // the doubles in items 9 to 11 stay 0.
        value.items[0].real = value.items[4].real = value.items[8].real = 1.0;
    }
    return value;
}

Value DefaultRecord(const remoting::ValueDescriptor& type) {
    Value value;
    value.type = type;
    const remoting::RecordDescriptor& record = RecordNamed(type.typeName);
    for (int i = 0; i < record.fieldCount; ++i) {
        // A field that is itself a record recurses, so a record may contain its own type only
        // through a sequence, which ends the descent.
        value.items.push_back(DefaultValue(record.fields[i].type));
    }
    return value;
}

}  // namespace

Value DefaultValue(const remoting::ValueDescriptor& type) {
    // Tested before the kind, because a sequence of records also has the kind Record and would
    // otherwise get one record's fields as its elements.
    if (type.sequence) {
        Value value;
        value.type = type;
        return value;
    }
    if (IsGeometry(type.kind)) {
        return DefaultGeometry(type);
    }
    if (type.kind == ValueKind::Record) {
        return DefaultRecord(type);
    }
    Value value;
    value.type = type;
    return value;
}

}  // namespace viewer
