/*
 * Decides for each wheel and physics step whether the tyre slides, and extends or ends that
 * wheel's trail. Each trail remembers the index, serial and position of its last point, which lets
 * it join the next one in the SkidMarks buffer. Losing ground contact, gripping again or slowing
 * down resets the trail, so the next slide starts a separate strip.
 */
#include "platform/vehicles/vehicle_dynamics.h"

#include <cmath>

#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/skid_marks.h"

namespace gw {

GW_REGISTER_COMPONENT(VehicleDynamics);

void VehicleDynamics::visit(FieldVisitor& v) {
    Behaviour::visit(v);
    v("skidmarks", skidmarks);
    v("forwardSlipLimit", forwardSlipLimit);
    v("sidewaysSlipLimit", sidewaysSlipLimit);
    v("markWidth", markWidth);
    v("markLift", markLift);
    v("minSpeed", minSpeed);
}

SkidMarks* VehicleDynamics::skidMarks() {
    if (!skidmarks) {
        SkidMarks* own = getComponent<SkidMarks>();
        skidmarks = own ? own : gameObject().addComponent<SkidMarks>();
    }
    return skidmarks.get();
}

// Emptying the trails also makes skidding() report false until the next fixedUpdate sizes them
// again.
void VehicleDynamics::setSkidMarks(SkidMarks* marks) {
    skidmarks = marks;
    trails_.clear();  // points of the old buffer cannot be joined
}

bool VehicleDynamics::skidding(int wheel) const {
    return wheel >= 0 && wheel < static_cast<int>(trails_.size()) && trails_[static_cast<size_t>(wheel)].skidding;
}

bool VehicleDynamics::anySkidding() const {
    for (const Trail& t : trails_)
        if (t.skidding) return true;
    return false;
}

void VehicleDynamics::fixedUpdate() {
    CarController* car = getComponent<CarController>();
    if (!car) return;
    const size_t n = car->wheels.size();
    if (trails_.size() != n) trails_.assign(n, Trail{});
    Rigidbody* rb = car->rigidbody();
    for (size_t i = 0; i < n; ++i) {
        Trail& trail = trails_[i];
        trail.skidding = false;
        WheelCollider* wc = car->wheels[i].collider.get();
        WheelHit hit;
        if (!wc || !wc->getGroundHit(hit)) {
            trail.last = -1;
            continue;
        }
        // Slip from what the wheel and the body do after the step (the wheel's own report is taken
        // while the tyre force is found, before the brakes act on the wheel).
        const Vec3 groundVel = rb ? rb->getPointVelocity(hit.point) : Vec3(0);
        const float vf = glm::dot(groundVel, hit.forwardDir), vs = glm::dot(groundVel, hit.sidewaysDir);
        // Rim speed in m/s: 600 rpm on a 0.3 m wheel is about 62.8 rad/s, or 18.8 m/s.
        const float surface = wc->rpm() * 2.f * kPi / 60.f * wc->radius;
        // The larger of the reported and the computed slip counts. A locked wheel at 10 m/s gives
        // |0 - 10| / 10 = 1, well above the 0.4 limit. The 1 m/s floor keeps the ratio finite near
        // standstill.
        const float fwdSlip = std::max(std::fabs(hit.forwardSlip), std::fabs(surface - vf) / std::max(std::fabs(vf), 1.f));
        // Slip angle in radians: 3 m/s sideways at 10 m/s forward gives about 0.29, just over the
        // default 0.25.
        const float sideSlip = std::max(std::fabs(hit.sidewaysSlip), std::atan2(std::fabs(vs), std::max(std::fabs(vf), 1.f)));
        const float over = std::max(fwdSlip - forwardSlipLimit, sideSlip - sidewaysSlipLimit);
        // The rim speed is tested as well, so a wheel spinning under a standing car still leaves
        // marks.
        const bool moving = glm::length(projectOnPlane(groundVel, hit.normal)) >= minSpeed || std::fabs(surface) >= minSpeed;
        if (over <= 0.f || !moving) {
            trail.last = -1;
            continue;
        }
        // Set before the distance check, so a sliding wheel reports skidding even in steps that
        // add no point.
        trail.skidding = true;
        SkidMarks* marks = skidMarks();
        if (!marks) continue;
        const Vec3 pos = hit.point + hit.normal * markLift;
        int prev = marks->stillJoinable(trail.last, trail.serial);
        // lastPos stays unchanged on this path, so short steps add up until the spacing is
        // reached.
        if (prev >= 0 && glm::length(pos - trail.lastPos) < marks->minDistance) continue;
        // Excess slip is scaled by the forward limit for both directions: 0.2 over a limit of 0.4
        // gives 0.5. The 0.05 floor guards against a zero limit.
        const float intensity = std::min(1.f, over / std::max(0.05f, forwardSlipLimit));
        trail.last = marks->add(pos, hit.normal, safeNormalize(hit.sidewaysDir), markWidth, intensity, prev);
        trail.serial = marks->at(trail.last).serial;
        trail.lastPos = pos;
    }
}

}  // namespace gw
