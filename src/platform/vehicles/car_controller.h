#pragma once
// The car-controller base. Once per frame it asks its input hook (onInput, which a game class
// overrides) for throttle, brake, steering, handbrake, clutch, engine start and target gear, smooths
// throttle, brake and steering by their press and release times, and hands gear and starter requests
// to the Drivetrain on the same object. Each physics step, before the world steps, it runs the
// drivetrain on the driven wheels' speed and drives the wheel colliders: steer angle, motor torque
// and brake torque. After the frame's updates the visible wheels take their colliders' poses.

#include <vector>

#include "platform/engine/game_object.h"
#include "platform/vehicles/car_input.h"

namespace gw {

class Drivetrain;
class Rigidbody;
class WheelCollider;

// One wheel of the car: the collider that simulates it and the model that shows it.
struct CarWheel {
    Ref<WheelCollider> collider;
    Ref<Transform> visual;   // optional: kept on the collider's world pose
    bool steer = false;      // turned by the steering
    bool drive = false;      // gets the drivetrain's torque
    bool handbrake = false;  // held by the handbrake
    void visit(FieldVisitor& v);
};

class CarController : public Behaviour {
public:
    // ---- tuning (template fields)
    std::vector<CarWheel> wheels;
    float maxSteerAngle = 35.f;     // degrees at full steering
    float brakeTorque = 2500.f;     // N m per wheel at full brake
    float handbrakeTorque = 6000.f; // N m per handbrake wheel at full handbrake
    // Seconds to move the whole range 0..1 when pressing (away from zero) and releasing.
    float steerPressTime = 0.25f;
    float steerReleaseTime = 0.2f;
    float throttlePressTime = 0.1f;
    float throttleReleaseTime = 0.1f;
    float brakePressTime = 0.1f;
    float brakeReleaseTime = 0.1f;
    bool useCenterOfMass = false;   // set the body's centre of mass to centerOfMass when starting
    Vec3 centerOfMass{0, 0, 0};

    void visit(FieldVisitor& v) override;
    void start() override;
    void update() override;
    void fixedUpdate() override;
    void lateUpdate() override;

    // The input hook: called once per frame with the previous frame's requests cleared and the target
    // gear preset to the present gear; fill in what the driver asks for. The base asks for nothing.
    virtual void onInput(CarInput& in) { (void)in; }

    // ---- state
    // Smoothed values handed to the wheels: steering -1..1, throttle, brake, handbrake, clutch 0..1.
    float steering() const { return steering_; }
    float throttle() const { return throttle_; }
    float brake() const { return brake_; }
    float handbrake() const { return handbrake_; }
    float clutch() const { return clutch_; }
    // The requests of the last frame as the hook gave them.
    const CarInput& lastInput() const { return input_; }
    // Speed along the car's forward axis in m/s (negative backing up).
    float forwardSpeed() const;
    // Mean revolutions per minute of the driven wheels in the last step.
    float drivenWheelRpm() const { return wheelRpm_; }

    Drivetrain* drivetrain() const;
    Rigidbody* rigidbody() const;

private:
    void lookUp() const;
    float steering_ = 0, throttle_ = 0, brake_ = 0, handbrake_ = 0, clutch_ = 0;
    float wheelRpm_ = 0;
    CarInput input_;
    int refusedGear_ = -1000;  // last target gear the drivetrain refused, not retried until it changes
    mutable Ref<Drivetrain> drivetrain_;
    mutable Ref<Rigidbody> rigidbody_;
    mutable bool looked_ = false;
    bool warnedNoDrivetrain_ = false;
};

}  // namespace gw
