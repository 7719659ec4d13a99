#pragma once

// Values of any described type, read and written from the descriptor tables alone, as a peer
// that knows no interface class decodes and answers calls.

#include <cstdint>
#include <string>

#include "remoting/descriptor.h"
#include "remoting/value_codec.h"
#include "yom/managed_object.h"

namespace remoting_test {

// Reads one value and appends it to text: numbers in decimal, texts as they are, a handle as
// "<class>@<offset>" (a proxy), "own" (an object of this process) or "null", composites as
// (x,y,z), sequences as [a,b] and records as {a,b}. False when the value cannot be read.
bool DecodeValue(remoting::Reading& in, const remoting::ValueDescriptor& type, std::string& text);

// Writes the fixed answer for a value of the type: the values below, two elements per sequence
// and, for a handle, object (a sequence of handles: object, then null).
void WriteCannedValue(remoting::Writing& out, const remoting::ValueDescriptor& type,
                      const yu::SmartPtr<yom::ManagedObject>& object);

namespace canned {
constexpr const char* kString = "canned";
constexpr std::int32_t kInt32 = -123456;
constexpr std::uint32_t kUInt32 = 4000000000u;
constexpr std::int16_t kInt16 = -1234;
constexpr char kChar = 'q';
constexpr bool kBoolean = true;
constexpr double kDouble = 2.5;
constexpr float kFloat = 0.25f;
constexpr std::int64_t kInt64 = -1099511627776;
constexpr std::uint64_t kUInt64 = 9223372036854775808u;
constexpr std::uint32_t kEnum = 7;
// yg::DPoint3D (1, 2, 3), yg::DVec3 (4, 5, 6), yg::Color (0.5, 0.25, 0.125, 1), yg::Location
// matrix 1 to 9 and position (10, 11, 12), yg::FBox (1, 2, 3) to (4, 5, 6), yg::DPlane point
// (1, 2, 3) and normal (0, 0, 1).
}  // namespace canned

}  // namespace remoting_test
