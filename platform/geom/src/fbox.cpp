/*
 * Takes the minimum and maximum on each axis separately, so either diagonal of a box, in either
 * order, gives the same corners.
 */
#include "yg/fbox.h"

#include <algorithm>

namespace yg {

FBox::FBox(const FPoint3D& corner, const FPoint3D& opposite)
    : low(std::min(corner.x, opposite.x), std::min(corner.y, opposite.y),
          std::min(corner.z, opposite.z)),
      high(std::max(corner.x, opposite.x), std::max(corner.y, opposite.y),
           std::max(corner.z, opposite.z)) {}

}  // namespace yg
