#pragma once

#include "yg/api.h"
#include "yg/dpoint3d.h"
#include "yg/dvec3.h"

namespace yg {

// An axis-aligned box given by its lowest and highest corners.
struct YGEOM_API DBox {
    DPoint3D low;
    DPoint3D high;

    DBox() = default;
    // The box spanned by two opposite corners in any order.
    DBox(const DPoint3D& corner, const DPoint3D& opposite);

    DPoint3D GetCenter() const;
    // The extent along each axis (never negative for a box built from two corners).
    DVec3 GetSize() const;
};

inline bool operator==(const DBox& a, const DBox& b) {
    return a.low == b.low && a.high == b.high;
}
inline bool operator!=(const DBox& a, const DBox& b) {
    return !(a == b);
}

}  // namespace yg
