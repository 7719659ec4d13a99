/*
 * Builds a box by sorting its corners axis by axis, so low and high can each mix both inputs: (5,
 * 0, 0) and (1, 2, 3) give (1, 0, 0) and (5, 2, 3).
 */
#include "yg/dbox.h"

#include <algorithm>

namespace yg {

DBox::DBox(const DPoint3D& corner, const DPoint3D& opposite)
    : low(std::min(corner.x, opposite.x), std::min(corner.y, opposite.y),
          std::min(corner.z, opposite.z)),
      high(std::max(corner.x, opposite.x), std::max(corner.y, opposite.y),
           std::max(corner.z, opposite.z)) {}

DPoint3D DBox::GetCenter() const {
    return DPoint3D((low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2);
}

DVec3 DBox::GetSize() const {
    return high - low;
}

}  // namespace yg
