/*
 * Fixes how geometry values are laid out in a message, as runs of doubles or floats. Each writer
 * has a reader that takes the same values in the same order, so the two must change together.
 * Locations and planes are composed from the point and vector layouts.
 */
#include "remoting/geometry_values.h"

namespace remoting {

namespace {

void WriteXyz(yom::MessageWriter& writer, double x, double y, double z) {
    writer.PushDoubleValue(x);
    writer.PushDoubleValue(y);
    writer.PushDoubleValue(z);
}

// Stops at the first value that fails, so a failure at y can leave x already replaced.
bool ReadXyz(yom::MessageReader& reader, double& x, double& y, double& z) {
    return reader.GetDoubleValue(x) && reader.GetDoubleValue(y) && reader.GetDoubleValue(z);
}

void WriteFloats(yom::MessageWriter& writer, const float* values, int count) {
    for (int index = 0; index < count; ++index) {
        writer.PushFloatValue(values[index]);
    }
}

bool ReadFloats(yom::MessageReader& reader, float* values, int count) {
    for (int index = 0; index < count; ++index) {
        if (!reader.GetFloatValue(values[index])) {
            return false;
        }
    }
    return true;
}

}  // namespace

void WriteGeometry(yom::MessageWriter& writer, const yg::DPoint3D& point) {
    WriteXyz(writer, point.x, point.y, point.z);
}

void WriteGeometry(yom::MessageWriter& writer, const yg::DVec3& vector) {
    WriteXyz(writer, vector.x, vector.y, vector.z);
}

void WriteGeometry(yom::MessageWriter& writer, const yg::Color& color) {
    const float values[] = {color.r, color.g, color.b, color.a};
    WriteFloats(writer, values, 4);
}

// Twelve values: nine floats of the matrix in the order Get fills them, then the position as three
// doubles.
void WriteGeometry(yom::MessageWriter& writer, const yg::Location& location) {
    float matrix[9];
    location.GetMat().Get(matrix);
    WriteFloats(writer, matrix, 9);
    WriteGeometry(writer, location.GetPos());
}

void WriteGeometry(yom::MessageWriter& writer, const yg::FBox& box) {
    const float values[] = {box.low.x, box.low.y, box.low.z, box.high.x, box.high.y, box.high.z};
    WriteFloats(writer, values, 6);
}

// A plane travels as six doubles, its point before its normal.
void WriteGeometry(yom::MessageWriter& writer, const yg::DPlane& plane) {
    WriteGeometry(writer, plane.GetPoint());
    WriteGeometry(writer, plane.GetNormal());
}

bool ReadGeometry(yom::MessageReader& reader, yg::DPoint3D& point) {
    return ReadXyz(reader, point.x, point.y, point.z);
}

bool ReadGeometry(yom::MessageReader& reader, yg::DVec3& vector) {
    return ReadXyz(reader, vector.x, vector.y, vector.z);
}

// Reads straight into the colour, so a failure at b leaves r and g already replaced.
bool ReadGeometry(yom::MessageReader& reader, yg::Color& color) {
    return reader.GetFloatValue(color.r) && reader.GetFloatValue(color.g) &&
           reader.GetFloatValue(color.b) && reader.GetFloatValue(color.a);
}

bool ReadGeometry(yom::MessageReader& reader, yg::Location& location) {
    float values[9];
    // Matrix and position are read into locals first, so a message that ends early leaves the
    // location untouched.
    yg::DPoint3D position;
    if (!ReadFloats(reader, values, 9) || !ReadGeometry(reader, position)) {
        return false;
    }
    location.SetMat(yg::FMat33(values));
    location.SetPos(position);
    return true;
}

bool ReadGeometry(yom::MessageReader& reader, yg::FBox& box) {
    float values[6];
    if (!ReadFloats(reader, values, 6)) {
        return false;
    }
    // The first three floats are the low corner and the last three the high one, as written; the
    // box changes only once all six have been read.
    box.low = yg::FPoint3D(values[0], values[1], values[2]);
    box.high = yg::FPoint3D(values[3], values[4], values[5]);
    return true;
}

bool ReadGeometry(yom::MessageReader& reader, yg::DPlane& plane) {
    yg::DPoint3D point;
    yg::DVec3 normal;
    // The point must be read before the normal: both are three doubles, so a swapped order would
    // still succeed and give a wrong plane.
    if (!ReadGeometry(reader, point) || !ReadGeometry(reader, normal)) {
        return false;
    }
    plane.Set(point, normal);
    return true;
}

}  // namespace remoting
