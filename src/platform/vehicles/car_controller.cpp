/*
 * Splits driving between two clocks: update() turns the hook's requests into stored control values
 * once per frame, and fixedUpdate() reads those values in each physics step, so steps that fall
 * between two frames share the same controls. lateUpdate() then copies the collider poses to the
 * models. The Drivetrain and Rigidbody are looked up on demand, and a car lacking either still
 * steers and brakes.
 */
#include "platform/vehicles/car_controller.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/vehicles/drivetrain.h"

namespace gw {

GW_REGISTER_COMPONENT(CarController);

void CarWheel::visit(FieldVisitor& v) {
    v("collider", collider);
    v("visual", visual);
    v("steer", steer);
    v("drive", drive);
    v("handbrake", handbrake);
}

void CarController::visit(FieldVisitor& v) {
    Behaviour::visit(v);
    v("wheels", wheels);
    v("maxSteerAngle", maxSteerAngle);
    v("brakeTorque", brakeTorque);
    v("handbrakeTorque", handbrakeTorque);
    v("steerPressTime", steerPressTime);
    v("steerReleaseTime", steerReleaseTime);
    v("throttlePressTime", throttlePressTime);
    v("throttleReleaseTime", throttleReleaseTime);
    v("brakePressTime", brakePressTime);
    v("brakeReleaseTime", brakeReleaseTime);
    v("useCenterOfMass", useCenterOfMass);
    v("centerOfMass", centerOfMass);
}

void CarController::lookUp() const {
    // While either reference is empty each call searches again, so a component added later is
    // still found.
    if (looked_ && drivetrain_ && rigidbody_) return;
    looked_ = true;
    if (!drivetrain_) drivetrain_ = getComponent<Drivetrain>();
    if (!rigidbody_) rigidbody_ = getComponentInParent<Rigidbody>();
}

Drivetrain* CarController::drivetrain() const {
    lookUp();
    return drivetrain_.get();
}

Rigidbody* CarController::rigidbody() const {
    lookUp();
    return rigidbody_.get();
}

void CarController::start() {
    if (useCenterOfMass)
        if (Rigidbody* rb = rigidbody()) rb->setCenterOfMass(centerOfMass);
}

float CarController::forwardSpeed() const {
    Rigidbody* rb = rigidbody();
    if (!rb) return 0.f;
    // The projection leaves out sideways motion: sliding at 10 m/s, 60 degrees off the nose, gives
    // 5.
    return glm::dot(rb->velocity(), transform().forward());
}

void CarController::update() {
    Drivetrain* d = drivetrain();
    CarInput in;
    in.targetGear = d ? d->gear() : 1;
    onInput(in);
    // Kept before the clean-up below, so lastInput() may hold values out of range.
    input_ = in;

    const float dt = Time::deltaTime();
    // std::clamp would let a NaN through, and the smoothed state would carry it on; infinities
    // count as released too.
    auto clean = [](float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.f; };
    // With the default times, going from 0.5 towards -1 in a 0.2 s frame spends 0.1 s on the
    // release and the other 0.1 s on pressing, ending at -0.4.
    steering_ = smoothControl(steering_, clean(in.steering, -1.f, 1.f), steerPressTime, steerReleaseTime, dt);
    throttle_ = smoothControl(throttle_, clean(in.throttle, 0.f, 1.f), throttlePressTime, throttleReleaseTime, dt);
    brake_ = smoothControl(brake_, clean(in.brake, 0.f, 1.f), brakePressTime, brakeReleaseTime, dt);
    handbrake_ = clean(in.handbrake, 0.f, 1.f);
    clutch_ = clean(in.clutch, 0.f, 1.f);

    if (!d) {
        if (!warnedNoDrivetrain_) {
            warnedNoDrivetrain_ = true;
            Log::warning("CarController on " + name() + ": no Drivetrain on the object; the wheels get no torque");
        }
        return;
    }
    if (in.targetGear != d->gear()) {
        // A refused gear is reported once, not every frame the hook keeps asking for it.
        if (in.targetGear != refusedGear_) {
            if (!d->shiftTo(in.targetGear)) refusedGear_ = in.targetGear;
        }
    } else {
        // Forgets the refusal, so asking for the same bad gear later is tried and logged again.
        refusedGear_ = -1000;
    }
    // Each call made before the engine fires resets the crank timer, so cranking can outlast the
    // last held frame by crankTime.
    if (in.startEngine && !d->engineOn()) d->startEngine();
}

void CarController::fixedUpdate() {
    const float dt = Time::fixedDeltaTime();
    Drivetrain* d = drivetrain();
    Rigidbody* rb = rigidbody();

    int driven = 0;
    float rpmSum = 0.f;
    for (const CarWheel& w : wheels)
        if (w.drive)
            if (WheelCollider* c = w.collider.get()) {
                rpmSum += c->rpm();
                ++driven;
            }
    wheelRpm_ = driven ? rpmSum / static_cast<float>(driven) : 0.f;

    float torque = 0.f;
    // The drivetrain steps even with no driven wheels, so the engine keeps running.
    if (d) {
        d->setVelocity(rb ? glm::length(rb->velocity()) : 0.f);
        DrivetrainInput di;
        di.throttle = throttle_;
        di.clutchPedal = clutch_;
        di.wheelRpm = wheelRpm_;
        torque = d->step(di, dt);
    }
    // Shared equally among the wheels counted above: 600 N m over two gives 300 each.
    const float perWheel = driven ? torque / static_cast<float>(driven) : 0.f;
    for (const CarWheel& w : wheels) {
        WheelCollider* c = w.collider.get();
        if (!c) continue;
        c->steerAngle = w.steer ? steering_ * maxSteerAngle : 0.f;
        c->motorTorque = w.drive ? perWheel : 0.f;
        // Foot brake and handbrake add up: with the defaults, half brake and full handbrake give
        // 1250 + 6000 = 7250 N m.
        float b = brake_ * brakeTorque;
        if (w.handbrake) b += handbrake_ * handbrakeTorque;
        c->brakeTorque = std::max(0.f, b);
    }
}

void CarController::lateUpdate() {
    for (const CarWheel& w : wheels) {
        WheelCollider* c = w.collider.get();
        Transform* t = w.visual.get();
        if (!c || !t) continue;
        Vec3 p;
        Quat q;
        c->getWorldPose(p, q);
        t->setPositionAndRotation(p, q);
    }
}

}  // namespace gw
