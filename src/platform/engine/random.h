#pragma once
// One seedable generator for the whole game, so tests are repeatable.

#include <cstdint>

#include "platform/engine/math.h"

namespace gw {

class Random {
public:
    static void seed(uint32_t s);
    static float value();                     // [0, 1]
    static float range(float min, float max);  // [min, max]
    static int range(int min, int max);        // [min, max), min when max <= min
    static Vec3 insideUnitSphere();
    static Vec2 insideUnitCircle();
    static Vec3 onUnitSphere();
};

}  // namespace gw
