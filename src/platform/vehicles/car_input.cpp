#include "platform/vehicles/car_input.h"

#include <cmath>

#include "platform/engine/math.h"

namespace gw {

float smoothControl(float current, float target, float pressTime, float releaseTime, float dt) {
    if (!std::isfinite(target)) target = 0.f;
    if (!std::isfinite(current)) current = 0.f;
    if (!(dt > 0.f)) return current;
    float left = dt;  // seconds of this frame still to spend
    if (current != 0.f && (target == 0.f || (current > 0.f) != (target > 0.f))) {
        // Releasing to zero first, also when the target lies on the other side.
        const float goal = 0.f;
        if (releaseTime <= 0.f) {
            current = goal;
        } else {
            float need = std::fabs(current - goal) * releaseTime;  // seconds to get there
            if (need > left) return moveTowards(current, goal, left / releaseTime);
            current = goal;
            left -= need;
        }
        if (current == target) return current;
    }
    if (std::fabs(target) < std::fabs(current)) {
        // Same side, but less: a partial release.
        if (releaseTime <= 0.f) return target;
        return moveTowards(current, target, left / releaseTime);
    }
    if (pressTime <= 0.f) return target;
    return moveTowards(current, target, left / pressTime);
}

}  // namespace gw
