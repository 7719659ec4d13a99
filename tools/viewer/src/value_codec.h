#pragma once

#include <cstddef>

#include "value.h"
#include "yom/helper.h"
#include "yom/message_reader.h"
#include "yom/message_writer.h"

namespace viewer {

// Values go on the wire as the interfaces' call encoding has them: scalars as their wire type,
// an enumeration as UInt32, geometry values and records as their fields in order, a sequence as
// its UInt32 count and then its elements, a handle through the messaging library's helper.

struct ValueReading {
    yom::MessageReader& reader;
    yom::Helper& helper;
    // The message's size in bytes: every value takes at least one, so a sequence count above it
    // fails before anything is allocated.
    std::size_t capacity;
};

struct ValueWriting {
    yom::MessageWriter& writer;
    yom::Helper& helper;
};

// Reads the next value of a type into out; false when it is missing or of another type. A
// handle of an object that does not implement the expected interface reads as null.
bool ReadValue(ValueReading& in, const remoting::ValueDescriptor& type, Value& out);

// Writes a value of the kinds that ReadValue and the scenario make.
void WriteValue(ValueWriting& out, const Value& value);

}  // namespace viewer
