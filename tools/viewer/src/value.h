#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "remoting/descriptor.h"
#include "yom/managed_object.h"
#include "yu/smart_ptr.h"

namespace viewer {

// One value of a call, decoded from a message or made from a scenario, with its descriptor.
// Which member holds it follows the kind:
//   String                      text
//   Int32, Int16, Int64, Char   integer
//   Boolean                     flag
//   UInt32, UInt64, Enum        unsignedInteger
//   Double, Float               real
//   Handle                      handle (null for a null handle)
//   geometry values, Record     items: the fields on the wire, in order
// and a sequence holds its elements, each of the element's kind, in items.
struct Value {
    remoting::ValueDescriptor type{remoting::ValueKind::None, false, nullptr};
    std::string text;
    std::int64_t integer = 0;
    bool flag = false;
    std::uint64_t unsignedInteger = 0;
    double real = 0.0;
    yu::SmartPtr<yom::ManagedObject> handle;
    std::vector<Value> items;
};

// How many Float, then Double values a geometry value takes; both 0 for other kinds.
struct GeometryLayout {
    int floats;
    int doubles;
};
GeometryLayout LayoutOf(remoting::ValueKind kind);
bool IsGeometry(remoting::ValueKind kind);

// The descriptor of one element of a sequence type.
remoting::ValueDescriptor ElementOf(const remoting::ValueDescriptor& type);

// The answer when a scenario says nothing: false, 0, the empty text, a null handle, an empty
// sequence, zero geometry (a colour of (0, 0, 0, 1), a location with the unit matrix).
Value DefaultValue(const remoting::ValueDescriptor& type);

// A scalar of a kind (not a sequence, handle, geometry value or record), zero.
Value ScalarValue(remoting::ValueKind kind);

}  // namespace viewer
