#pragma once

#include "yg/api.h"
#include "yg/fpoint3d.h"

namespace yg {

// An axis-aligned box in single precision: its lowest and highest corners. The fields may also
// be set directly, as a reader of stored corners does.
struct YGEOM_API FBox {
    FPoint3D low;
    FPoint3D high;

    FBox() = default;
    // The box spanned by two opposite corners in any order.
    FBox(const FPoint3D& corner, const FPoint3D& opposite);
};

inline bool operator==(const FBox& a, const FBox& b) {
    return a.low == b.low && a.high == b.high;
}
inline bool operator!=(const FBox& a, const FBox& b) {
    return !(a == b);
}

}  // namespace yg
