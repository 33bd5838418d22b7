#include "platform/physics/wheel_collider.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace gw {

float WheelFrictionCurve::evaluate(float slip) const {
    slip = std::abs(slip);
    const float es = std::max(extremumSlip, 1e-4f);
    float v;
    if (slip <= es) {
        const float t = slip / es;
        v = extremumValue * t * (2.f - t);  // rises steeply and flattens at the peak
    } else if (slip < asymptoteSlip) {
        const float t = (slip - es) / std::max(asymptoteSlip - es, 1e-4f);
        const float s = t * t * (3.f - 2.f * t);
        v = extremumValue + (asymptoteValue - extremumValue) * s;
    } else {
        v = asymptoteValue;
    }
    return std::max(v, 0.f) * std::max(stiffness, 0.f);
}

void WheelFrictionCurve::visit(FieldVisitor& v) {
    v("extremumSlip", extremumSlip);
    v("extremumValue", extremumValue);
    v("asymptoteSlip", asymptoteSlip);
    v("asymptoteValue", asymptoteValue);
    v("stiffness", stiffness);
}

void JointSpring::visit(FieldVisitor& v) {
    v("spring", spring);
    v("damper", damper);
    v("targetPosition", targetPosition);
}

Rigidbody* WheelCollider::attachedRigidbody() const {
    for (const Transform* t = &transform(); t; t = t->parent())
        for (Rigidbody* rb : t->gameObject().getComponents<Rigidbody>())
            if (rb->worldSlot >= 0) return rb;
    return nullptr;
}

bool WheelCollider::getGroundHit(WheelHit& hit) const {
    if (!grounded_) return false;
    hit = hit_;
    hit.collider = hitCollider_.get();
    return true;
}

float WheelCollider::rpm() const { return omega_ * 60.f / (2.f * kPi); }

void WheelCollider::getWorldPose(Vec3& pos, Quat& rot) const {
    const Transform& t = transform();
    const Vec3 up = t.up();
    const Vec3 top = t.transformPoint(center);
    const float len = lengthSet_ ? length_ : suspensionDistance;
    pos = top - up * len;
    rot = t.rotation() * angleAxis(steerAngle, axis::up) * angleAxis(spin_, axis::right);
}

void WheelCollider::onEnable() {
    world_ = &PhysicsWorld::of(gameObject().engine());
    world_->addWheel(*this);
}

void WheelCollider::onDisable() {
    if (world_) world_->removeWheel(*this);
    grounded_ = false;
}

void WheelCollider::physicsStep(float dt) {
    Rigidbody* rb = attachedRigidbody();
    btRigidBody* body = rb ? world_->bulletBody(*rb) : nullptr;
    grounded_ = false;
    hitCollider_.reset();
    if (!body || rb->isKinematic) return;

    // The body's weight is shared among its enabled wheels.
    int wheels = 0;
    for (WheelCollider* w : rb->getComponentsInChildren<WheelCollider>())
        if (w->isActiveAndEnabled() && w->attachedRigidbody() == rb) ++wheels;
    sprungMass_ = rb->mass / static_cast<float>(std::max(wheels, 1));

    const Transform& t = transform();
    const Vec3 up = t.up();
    const Vec3 top = t.transformPoint(center);
    const float r = std::max(radius, 1e-3f);
    const float travel = std::max(suspensionDistance, 0.f);
    const float inertia = std::max(0.5f * std::max(mass, 0.1f) * r * r, 1e-3f);
    const Vec3 gravity = world_->gravity();

    // Free wheel: motor, rolling resistance.
    omega_ += (motorTorque - wheelDampingRate * omega_) / inertia * dt;

    const auto hit = world_->raycastIgnoring(top, -up, travel + r, world_->collisionMask(rb->gameObject().layer()), rb);
    if (!hit) {
        lastForwardSlip_ = lastSidewaysSlip_ = 0;
        length_ = travel;
        lengthSet_ = true;
        travel_ = 1;
    } else {
        grounded_ = true;
        hitCollider_ = Ref<Collider>(hit->collider);
        const float len = std::clamp(hit->distance - r, 0.f, travel);
        length_ = len;
        lengthSet_ = true;
        travel_ = travel > 0 ? len / travel : 0.f;
        const float compression = travel - len;

        const Vec3 n = hit->normal;
        const Vec3 contact = hit->point;
        const Vec3 applyAt = contact + up * forceAppPointDistance;
        const btVector3 rel = bt::v(applyAt) - body->getCenterOfMassPosition();
        Vec3 v = bt::v(body->getVelocityInLocalPoint(bt::v(contact) - body->getCenterOfMassPosition()));
        Rigidbody* ground = hit->rigidbody;
        btRigidBody* groundBody = ground && !ground->isKinematic ? world_->bulletBody(*ground) : nullptr;
        if (ground) v -= ground->getPointVelocity(contact);

        // Suspension: holds the sprung mass at the target position, spring and damper about it;
        // past the end of its travel a stiff stop takes over.
        const float target = (1.f - std::clamp(suspensionSpring.targetPosition, 0.f, 1.f)) * travel;
        const float rate = -glm::dot(v, up);  // compression speed
        float fz = sprungMass_ * glm::length(gravity) + suspensionSpring.spring * (compression - target) +
                   suspensionSpring.damper * rate;
        if (hit->distance < r) fz += suspensionSpring.spring * 10.f * (r - hit->distance);
        fz = std::max(fz, 0.f);

        // Tyre frame on the ground.
        const Vec3 wheelFwd = t.rotation() * (angleAxis(steerAngle, axis::up) * axis::forward);
        Vec3 fwd = projectOnPlane(wheelFwd, n);
        if (glm::length(fwd) < 1e-4f) fwd = projectOnPlane(t.forward(), n);
        fwd = safeNormalize(fwd);
        const Vec3 side = safeNormalize(glm::cross(n, fwd));
        const float vf = glm::dot(v, fwd), vs = glm::dot(v, side);
        const float m = std::max(sprungMass_, 1e-3f);

        // Longitudinal: the force that makes the wheel roll on the ground in this step, limited by grip.
        // Grip follows the slip the wheel was left with after the last step (the torque added in
        // this step is not slip yet: the ground answers it in this very step).
        const float slipSpeed = omega_ * r - vf;
        const float fwdSlip = lastForwardSlip_;
        const float sideSlip = std::abs(lastSidewaysSlip_);
        const float gripF = fz * (std::abs(fwdSlip) <= forwardFriction.extremumSlip
                                      ? forwardFriction.extremumValue * forwardFriction.stiffness
                                      : forwardFriction.evaluate(fwdSlip));
        const float gripS = fz * (sideSlip <= sidewaysFriction.extremumSlip
                                      ? sidewaysFriction.extremumValue * sidewaysFriction.stiffness
                                      : sidewaysFriction.evaluate(sideSlip));
        // Rolling: the force that makes the wheel roll on the ground at the end of this step.
        float fl = slipSpeed / (dt * (r * r / inertia + 1.f / m));
        const float omegaRoll = omega_ - fl * r * dt / inertia;
        if (brakeTorque > 0) {
            // The brake slows wheel and body together while the tyre grips: its torque acts on the
            // wheel's inertia plus the body's share seen at the rim, and it cannot do more than stop.
            const float coupled = inertia + m * r * r;
            const float dw = std::min(brakeTorque * dt / coupled, std::abs(omegaRoll));
            fl -= (omegaRoll >= 0 ? 1.f : -1.f) * m * r * dw / dt;
            // At (almost) rest a braked wheel holds against the slope.
            if (std::abs(vf) < 0.5f) fl -= m * glm::dot(gravity, fwd);
        }
        // Sideways: cancel the sliding of this step and the slope's pull.
        float fs = -(vs / dt + glm::dot(gravity, side)) * m * 0.9f;
        fl = std::clamp(fl, -gripF, gripF);
        fs = std::clamp(fs, -gripS, gripS);
        // Combined grip: the pair stays within the larger of the two limits.
        const float limit = std::max(gripF, gripS);
        const float total = std::sqrt(fl * fl + fs * fs);
        if (total > limit && total > 0) {
            fl *= limit / total;
            fs *= limit / total;
        }
        omega_ -= fl * r * dt / inertia;

        const Vec3 force = up * fz + fwd * fl + side * fs;
        body->applyForce(bt::v(force), rel);
        body->activate(true);
        if (groundBody) {
            groundBody->applyForce(bt::v(-force), bt::v(contact) - groundBody->getCenterOfMassPosition());
            groundBody->activate(true);
        }

        hit_.point = contact;
        hit_.normal = n;
        hit_.forwardDir = fwd;
        hit_.sidewaysDir = side;
        hit_.force = fz;
        const float vfAfter = vf + fl * dt / m;
        hit_.forwardSlip = (omega_ * r - vfAfter) / std::max(std::abs(vfAfter), 1.f);
        const float vsAfter = vs + fs * dt / m;
        hit_.sidewaysSlip = std::atan2(vsAfter, std::max(std::abs(vfAfter), 1.f));
        lastForwardSlip_ = hit_.forwardSlip;
        lastSidewaysSlip_ = hit_.sidewaysSlip;
    }

    // The brake's own work on the wheel (it locks when the tyre slides or the body has stopped).
    const float brake = std::max(brakeTorque, 0.f) / inertia * dt;
    omega_ = std::abs(omega_) <= brake ? 0.f : omega_ - (omega_ > 0 ? brake : -brake);
}

void WheelCollider::afterStep(float dt) {
    spin_ = wrapAngle360(spin_ + omega_ * dt * kRad2Deg);
}

void WheelCollider::visit(FieldVisitor& v) {
    Behaviour::visit(v);
    v("center", center);
    v("radius", radius);
    v("mass", mass);
    v("suspensionDistance", suspensionDistance);
    v("wheelDampingRate", wheelDampingRate);
    v("forceAppPointDistance", forceAppPointDistance);
    v("suspensionSpring", suspensionSpring);
    v("forwardFriction", forwardFriction);
    v("sidewaysFriction", sidewaysFriction);
    v("motorTorque", motorTorque);
    v("brakeTorque", brakeTorque);
    v("steerAngle", steerAngle);
}

GW_REGISTER_COMPONENT(WheelCollider);

}  // namespace gw
