#pragma once
// A half line in world space: what a camera casts through a screen point.

#include "platform/engine/math.h"

namespace gw {

struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};  // unit length
    Vec3 getPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace gw
