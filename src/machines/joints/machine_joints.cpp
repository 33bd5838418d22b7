/*
 * Advances a joint by one physics step: reads the part's current local angle, position or scale,
 * tests it against the limits, writes the new value and reports the outcome in a JointStep. The
 * position lives in the transform alone, so the step rules are const and keep nothing between
 * calls. The first claw's JointStep feeds MirrorClaw.
 */
#include "machines/joints/machine_joints.h"

#include <cmath>

using gw::Transform;
using gw::Vec3;

float SignedOffset(float a, float b) { return gw::wrapAngle180(b - a); }

float ReadBackAngle(const Transform& part, JointAxis axis) {
    return SignedOffset(part.localEulerAngles()[static_cast<int>(axis)], 0.f);
}

JointStep Pivot::Step(Transform* part, float d, float minLimit, float maxLimit) const {
    const float sd = static_cast<float>(positiveSign) * d;
    const bool positive = sd > positiveThreshold;
    const bool negative = sd < -negativeThreshold;
    JointStep out;
    out.active = positive || negative;
    if (!part) return out;
    const int ax = static_cast<int>(axis);
    const float e = part->localEulerAngles()[ax];
    out.value = e;
    if (!out.active) return out;

    const float a = SignedOffset(e, 0.f);
    float next;
    if (positive) {
        // A falls as e grows: the positive step heads for min and stops within a degree of it.
        if (limited && !(minLimit + 1.f < a && a < maxLimit + 1.f)) return out;
        // The branch gives the direction and |d| the size: with the default rates, d = 0.5 turns
        // the part 0.5 x 0.75 + 0.1 = 0.475 degrees.
        next = e + (std::abs(d) * kPositive + cPositive);
    } else {
        // With limits -30 and 40 this step needs a between -31 and 39, the positive one between
        // -29 and 41, so a part halted at one end can still be driven back.
        if (limited && !(minLimit - 1.f < a && a < maxLimit - 1.f)) return out;
        next = e - (std::abs(d) * kNegative + cNegative);
    }

    Vec3 angles(0.f);
    if (pose == PivotPose::TowBase) angles = Vec3(0.f, -90.f, 0.f);
    angles[ax] = next;
    part->setLocalEulerAngles(angles);
    out.moved = true;
    // Read back because next may leave the 0 to 360 range that the transform reports.
    out.value = part->localEulerAngles()[ax];
    return out;
}

JointStep LinearExtender::Step(Transform* part, float d, float in, float out) const {
    JointStep r;
    const bool extend = d > threshold;
    const bool retract = d < -threshold;
    r.active = extend || retract;
    if (!part) return r;

    Vec3 p = value == ExtenderValue::ScaleY ? part->localScale() : part->localPosition();
    const int comp = value == ExtenderValue::PositionZ ? 2 : 1;
    const float v = p[comp];
    r.value = v;
    if (!((extend && v < out) || (retract && v > in))) return r;

    // The limit was tested on v, and next is not clamped: with s = 0.1, d = 1 and out = 2, a part
    // at 1.95 ends at 2.05.
    const float next = v + d * s;
    switch (value) {
        case ExtenderValue::PositionYOnly: part->setLocalPosition(Vec3(0.f, next, 0.f)); break;
        case ExtenderValue::PositionY:
        case ExtenderValue::PositionZ:
            p[comp] = next;
            part->setLocalPosition(p);
            break;
        case ExtenderValue::ScaleY: part->setLocalScale(Vec3(1.f, next, 1.f)); break;
    }
    r.moved = true;
    r.value = next;
    return r;
}

JointStep TippingBody::Step(Transform* body, int dir, int minAngle, int maxAngle, Transform* door) const {
    JointStep r;
    r.active = dir == -1 || dir == 1;
    if (!body) return r;
    float e = body->localEulerAngles().x;
    r.value = e;
    if (!r.active) return r;

    const float sn = static_cast<float>(sense);
    const float mn = static_cast<float>(minAngle);
    const float mx = static_cast<float>(maxAngle);
    bool take;
    float next;
    if (dir == -1) {
        take = sn * (SignedOffset(e, mn) - mn) > 0.f;
        next = e + sn * stepDegrees;
    } else {
        // With sense 1 and a maximum of -50, a body at 350 has offset -40 and turns to 349.6; at
        // 310 the offset is 0 and it stops.
        take = sn * SignedOffset(e, mx) < 0.f;
        next = e - sn * stepDegrees;
    }
    if (take) {
        body->setLocalEulerAngles(Vec3(next, 0.f, 0.f));
        r.moved = true;
        e = body->localEulerAngles().x;
        r.value = e;
    }
    // The tailgate turns against the body, so it hangs level whatever the tip.
    if (door) door->setLocalEulerAngles(Vec3(-e, 0.f, 0.f));
    return r;
}

void MirrorClaw(const JointStep& claw1Step, Transform* claw2) {
    // A step without a part reports value 0, which must not be written to the second claw.
    if (!claw1Step.moved || !claw2) return;
    claw2->setLocalEulerAngles(Vec3(-claw1Step.value, 0.f, 0.f));
}
