#pragma once

// The geometry values that travel, and their layouts on the wire:
//   yg::DPoint3D, yg::DVec3  three Double: x, y, z
//   yg::Color                four Float: r, g, b, a
//   yg::Location             nine Float, the matrix in storage order, then three Double, the
//                            position x, y, z
//   yg::FBox                 six Float: x, y, z of the low corner, then of the high corner
//   yg::DPlane               six Double: the point x, y, z, then the normal x, y, z (the plane
//                            constant is not sent; the reader recomputes it)
// A reader that fails part-way leaves a location, box or plane as it was.

#include <cstddef>
#include <type_traits>

#include "yg/color.h"
#include "yg/dplane.h"
#include "yg/dpoint3d.h"
#include "yg/dvec3.h"
#include "yg/fbox.h"
#include "yg/location.h"
#include "yom/message_reader.h"
#include "yom/message_writer.h"

namespace remoting {

// How many values one geometry value takes on the wire; 0 for other types.
template <class T>
struct GeometryWireValues : std::integral_constant<std::size_t, 0> {};
template <>
struct GeometryWireValues<yg::DPoint3D> : std::integral_constant<std::size_t, 3> {};
template <>
struct GeometryWireValues<yg::DVec3> : std::integral_constant<std::size_t, 3> {};
template <>
struct GeometryWireValues<yg::Color> : std::integral_constant<std::size_t, 4> {};
template <>
struct GeometryWireValues<yg::Location> : std::integral_constant<std::size_t, 12> {};
template <>
struct GeometryWireValues<yg::FBox> : std::integral_constant<std::size_t, 6> {};
template <>
struct GeometryWireValues<yg::DPlane> : std::integral_constant<std::size_t, 6> {};

void WriteGeometry(yom::MessageWriter& writer, const yg::DPoint3D& point);
void WriteGeometry(yom::MessageWriter& writer, const yg::DVec3& vector);
void WriteGeometry(yom::MessageWriter& writer, const yg::Color& color);
void WriteGeometry(yom::MessageWriter& writer, const yg::Location& location);
void WriteGeometry(yom::MessageWriter& writer, const yg::FBox& box);
void WriteGeometry(yom::MessageWriter& writer, const yg::DPlane& plane);

bool ReadGeometry(yom::MessageReader& reader, yg::DPoint3D& point);
bool ReadGeometry(yom::MessageReader& reader, yg::DVec3& vector);
bool ReadGeometry(yom::MessageReader& reader, yg::Color& color);
bool ReadGeometry(yom::MessageReader& reader, yg::Location& location);
bool ReadGeometry(yom::MessageReader& reader, yg::FBox& box);
bool ReadGeometry(yom::MessageReader& reader, yg::DPlane& plane);

}  // namespace remoting
