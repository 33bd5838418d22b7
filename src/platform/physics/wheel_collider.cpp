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

namespace {
// The brake as friction between wheel and hub: it slows the spin by at most `capacity` (rad/s) in
// a step, holds it at 0 once stopped, and never turns it the other way.
float braked(float omega, float capacity) {
    if (std::abs(omega) <= capacity) return 0.f;
    return omega - (omega > 0 ? capacity : -capacity);
}
float signOf(float x) { return x >= 0 ? 1.f : -1.f; }
constexpr float kAnchorRate = 0.2f;   // share of a held wheel's drift taken back per step
constexpr float kAnchorReach = 0.2f;  // m: beyond this the wheel has really moved
}  // namespace

void WheelCollider::physicsStep(float dt) {
    Rigidbody* rb = attachedRigidbody();
    btRigidBody* body = rb ? world_->bulletBody(*rb) : nullptr;
    grounded_ = false;
    hitCollider_.reset();
    solve_ = {};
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

    // Free wheel over the step: motor torque, rolling resistance taken implicitly (stable for any
    // wheel inertia). The brake is a capacity that acts together with the tyre.
    const float damping = std::max(wheelDampingRate, 0.f);
    const float omegaFree = (omega_ + motorTorque * dt / inertia) / (1.f + damping * dt / inertia);
    const float brakeCap = std::max(brakeTorque, 0.f) * dt;  // angular impulse, N m s

    const auto hit = world_->raycastIgnoring(top, -up, travel + r, world_->collisionMask(rb->gameObject().layer()), rb);
    if (!hit) {
        omega_ = braked(omegaFree, brakeCap / inertia);
        anchored_ = false;
        lastForwardSlip_ = lastSidewaysSlip_ = 0;
        length_ = travel;
        lengthSet_ = true;
        travel_ = 1;
        return;
    }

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
    Rigidbody* ground = hit->rigidbody;
    btRigidBody* groundBody = ground && !ground->isKinematic ? world_->bulletBody(*ground) : nullptr;
    if (groundBody == body) groundBody = nullptr;

    TyreSolve& s = solve_;
    s.active = true;
    s.body = body;
    s.groundBody = groundBody;
    s.kinematicGround = groundBody ? Ref<Rigidbody>() : Ref<Rigidbody>(ground);
    s.contact = contact;
    s.applyAt = applyAt;
    s.r = r;
    s.inertia = inertia;
    s.omegaFree = omegaFree;
    s.brakeCap = brakeCap;
    s.dt = dt;
    const Vec3 v = s.relativeVelocity();

    // Suspension: holds the sprung mass at the target position, spring and damper about it;
    // past the end of its travel a stiff stop takes over.
    const float target = (1.f - std::clamp(suspensionSpring.targetPosition, 0.f, 1.f)) * travel;
    const float rate = -glm::dot(v, up);  // compression speed
    float fz = sprungMass_ * glm::length(gravity) + suspensionSpring.spring * (compression - target) +
               suspensionSpring.damper * rate;
    if (hit->distance < r) fz += suspensionSpring.spring * 10.f * (r - hit->distance);
    fz = std::max(fz, 0.f);
    s.fz = fz;

    // Tyre frame on the ground.
    const Vec3 wheelFwd = t.rotation() * (angleAxis(steerAngle, axis::up) * axis::forward);
    Vec3 fwd = projectOnPlane(wheelFwd, n);
    if (glm::length(fwd) < 1e-4f) fwd = projectOnPlane(t.forward(), n);
    fwd = safeNormalize(fwd);
    const Vec3 side = safeNormalize(glm::cross(n, fwd));
    s.fwd = fwd;
    s.side = side;

    // Mass the tyre meets at the contact along each direction: the whole body (and a loose body
    // under the wheel), turning included.
    auto effectiveMass = [&](const Vec3& dir) {
        btScalar den = body->computeImpulseDenominator(bt::v(applyAt), bt::v(dir));
        if (groundBody) den += groundBody->computeImpulseDenominator(bt::v(contact), bt::v(dir));
        return den > 1e-9f ? static_cast<float>(1.0 / den) : 1e9f;
    };
    s.mf = effectiveMass(fwd);
    s.ms = effectiveMass(side);
    // Gravity is still to come in this step: the tyre answers it now.
    s.gravityF = glm::dot(gravity, fwd) * dt;
    s.gravityS = glm::dot(gravity, side) * dt;

    // Grip while rolling is the static peak of the curve; once sliding it follows the slip.
    s.staticF = fz * forwardFriction.extremumValue * std::max(forwardFriction.stiffness, 0.f) * dt;
    const float sideSlip = std::abs(lastSidewaysSlip_);
    s.gripS = fz * dt *
              (sideSlip <= sidewaysFriction.extremumSlip
                   ? sidewaysFriction.extremumValue * std::max(sidewaysFriction.stiffness, 0.f)
                   : sidewaysFriction.evaluate(sideSlip));

    s.suspension = up * (fz * dt);
    body->activate(true);
    if (groundBody) groundBody->activate(true);

    hit_.point = contact;
    hit_.normal = n;
    hit_.forwardDir = fwd;
    hit_.sidewaysDir = side;
    hit_.force = fz;
}

Vec3 WheelCollider::TyreSolve::relativeVelocity() const {
    Vec3 v = bt::v(body->getVelocityInLocalPoint(bt::v(contact) - body->getCenterOfMassPosition()));
    if (groundBody) v -= bt::v(groundBody->getVelocityInLocalPoint(bt::v(contact) - groundBody->getCenterOfMassPosition()));
    else if (Rigidbody* g = kinematicGround.get()) v -= g->getPointVelocity(contact);
    return v;
}

void WheelCollider::solveTyre() {
    TyreSolve& s = solve_;
    if (!s.active) return;
    // The suspension goes in first, once all wheels have read the body's motion: its part along
    // the ground (a pitched body on a slope) is then something the tyres answer too.
    if (s.suspension != Vec3(0)) {
        s.body->applyImpulse(bt::v(s.suspension), bt::v(s.applyAt) - s.body->getCenterOfMassPosition());
        if (s.groundBody)
            s.groundBody->applyImpulse(bt::v(-s.suspension), bt::v(s.contact) - s.groundBody->getCenterOfMassPosition());
        s.suspension = Vec3(0);
    }
    // Ground speeds at the end of the step without this tyre's impulse (but with everything the
    // other wheels have done so far).
    const Vec3 v = s.relativeVelocity();
    const float vf = glm::dot(v, s.fwd) - s.pf / s.mf + s.gravityF;
    const float vs = glm::dot(v, s.side) - s.ps / s.ms + s.gravityS;
    const float r = s.r, inertia = s.inertia, mf = s.mf;
    // A wheel held by its brake keeps to the spot where it stopped: the drift since then is taken
    // back a little each step, so rounding and the body's pitching do not add up to a creep.
    float bias = 0, biasS = 0;
    if (anchored_)
        if (Collider* c = hitCollider_.get()) {
            const Vec3 drift = s.contact - c->transform().transformPoint(anchor_);
            if (glm::length(drift) < kAnchorReach) {
                bias = glm::dot(drift, s.fwd) * kAnchorRate / s.dt;
                biasS = glm::dot(drift, s.side) * kAnchorRate / s.dt;
            }
        }

    // Rolling: wheel and body turn together (inertia + mf r^2); the brake acts on that pair first,
    // so a brake that can hold the motor keeps its torque from the ground, and a held wheel takes
    // up the slope's pull. The tyre impulse is what makes the body follow.
    const float coupled = inertia + mf * r * r;
    const auto roll = [&](float speed) {
        return braked((inertia * s.omegaFree + mf * r * speed) / coupled, s.brakeCap / coupled);
    };
    float omegaRoll = roll(vf + bias);
    float target = vf + bias;  // ground speed the tyre works against
    if (omegaRoll != 0 && bias != 0) omegaRoll = roll(target = vf);
    s.held = omegaRoll == 0 && s.brakeCap > 0;
    float pf = mf * (omegaRoll * r - target);
    s.sliding = std::abs(pf) > s.staticF;
    if (s.sliding) {
        // Sliding grip judged twice: at the slip left by the last step, then at the slip that
        // force leaves.
        const float dir = signOf(pf);
        float slip = lastForwardSlip_;
        for (int pass = 0; pass < 2; ++pass) {
            pf = dir * s.fz * forwardFriction.evaluate(std::max(std::abs(slip), forwardFriction.extremumSlip)) * s.dt;
            const float w = braked(s.omegaFree - pf * r / inertia, s.brakeCap / inertia);
            const float vAfter = vf + pf / mf;
            slip = (w * r - vAfter) / std::max(std::abs(vAfter), 1.f);
        }
    }
    // Sideways: cancel most of the sliding of this step, slope included (all of it, and the drift,
    // for a held wheel).
    const float sideTarget = s.held ? vs + biasS : vs * 0.9f;
    float ps = std::clamp(-sideTarget * s.ms, -s.gripS, s.gripS);
    // Combined grip: the pair stays within the larger of the two limits.
    const float limit = std::max(s.sliding ? std::abs(pf) : s.staticF, s.gripS);
    const float total = std::sqrt(pf * pf + ps * ps);
    if (total > limit && total > 0) {
        pf *= limit / total;
        ps *= limit / total;
    }

    const Vec3 delta = s.fwd * (pf - s.pf) + s.side * (ps - s.ps);
    s.pf = pf;
    s.ps = ps;
    s.vf = vf;
    s.vs = vs;
    s.body->applyImpulse(bt::v(delta), bt::v(s.applyAt) - s.body->getCenterOfMassPosition());
    if (s.groundBody) s.groundBody->applyImpulse(bt::v(-delta), bt::v(s.contact) - s.groundBody->getCenterOfMassPosition());
}

void WheelCollider::finishTyre() {
    TyreSolve& s = solve_;
    if (!s.active) return;
    s.active = false;
    // The wheel under the tyre's torque, then the brake, which may hold it against that torque.
    float omegaNew = braked(s.omegaFree - s.pf * s.r / s.inertia, s.brakeCap / s.inertia);
    const float vfAfter = s.vf + s.pf / s.mf;
    // A sliding force acts only until wheel and ground match: it never turns the slip around.
    const float slipAfter = omegaNew * s.r - vfAfter;
    if (s.pf != 0 && slipAfter * s.pf < 0 && omegaNew != 0) omegaNew = vfAfter / s.r;
    omega_ = omegaNew;
    // Slip as the wheel leaves this step: after motor, brake and tyre.
    hit_.forwardSlip = (omega_ * s.r - vfAfter) / std::max(std::abs(vfAfter), 1.f);
    const float vsAfter = s.vs + s.ps / s.ms;
    hit_.sidewaysSlip = std::atan2(vsAfter, std::max(std::abs(vfAfter), 1.f));
    lastForwardSlip_ = hit_.forwardSlip;
    lastSidewaysSlip_ = hit_.sidewaysSlip;
    const bool holds = s.held && !s.sliding && omega_ == 0;
    if (!holds) {
        anchored_ = false;
    } else if (!anchored_) {
        if (Collider* c = hitCollider_.get()) {
            anchor_ = c->transform().inverseTransformPoint(s.contact);
            anchored_ = true;
        }
    }
    s.body = s.groundBody = nullptr;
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
