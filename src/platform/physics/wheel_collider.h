#pragma once
// A wheel on a Rigidbody (its own object or the nearest one above): each physics step it casts a ray
// down its object's up axis from `center`, pushes the body up with a spring and damper, and applies
// tyre forces at the contact (a slip-limited friction model: grip up to the curve's peak, less once
// sliding). The wheel is not a collider: rays and contacts of other objects do not meet it.
//
// The tyre is solved implicitly against the whole body's mass at the contact, with the wheels of a
// body taking turns for a few rounds, so a light wheel under a heavy body stays stable at a 0.035 s
// step and torque within grip never counts as wheelspin. The brake is friction between wheel and
// hub: it acts before the tyre, holds a stopped wheel (against motor torque it can hold, and
// against the slope with up to the curve's peak times the load), and never reverses the spin. A
// wheel held still by its brake also keeps to the spot where it stopped.

#include "platform/engine/game_object.h"
#include "platform/physics/collider.h"

class btRigidBody;

namespace gw {

class Rigidbody;
class PhysicsWorld;

// Friction coefficient against slip: rising to extremumValue at extremumSlip, settling at
// asymptoteValue from asymptoteSlip on; stiffness scales it.
struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1.f;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1.f;
    float evaluate(float slip) const;
    void visit(FieldVisitor& v);
};

struct JointSpring {
    float spring = 35000.f;       // N/m
    float damper = 4500.f;        // N s/m
    float targetPosition = 0.5f;  // rest point along the travel: 0 fully compressed, 1 fully extended
    void visit(FieldVisitor& v);
};

struct WheelHit {
    Vec3 point{0};
    Vec3 normal{0, 1, 0};
    Vec3 forwardDir{0, 0, 1};
    Vec3 sidewaysDir{1, 0, 0};
    float force = 0;         // suspension force, N
    float forwardSlip = 0;   // (wheel surface speed - ground speed) / max(|ground speed|, 1)
    float sidewaysSlip = 0;  // slip angle, radians
    Collider* collider = nullptr;
};

class WheelCollider : public Behaviour {
public:
    Vec3 center{0};   // suspension top, in the object's frame
    float radius = 0.5f;
    float mass = 20.f;
    float suspensionDistance = 0.3f;
    float wheelDampingRate = 0.25f;   // N m s: rolling resistance of the free wheel
    float forceAppPointDistance = 0;  // above the contact along the suspension
    JointSpring suspensionSpring;
    WheelFrictionCurve forwardFriction{0.4f, 1.f, 0.8f, 0.5f, 1.f};
    WheelFrictionCurve sidewaysFriction{0.2f, 1.f, 0.5f, 0.75f, 1.f};
    float motorTorque = 0;  // N m, positive drives forward
    float brakeTorque = 0;  // N m, >= 0
    float steerAngle = 0;   // degrees about the object's up axis, positive to the right

    bool isGrounded() const { return grounded_; }
    bool getGroundHit(WheelHit& hit) const;
    // Revolutions per minute, positive rolling forward.
    float rpm() const;
    // Pose of the wheel's centre, turned by steering and spin, for the visible wheel.
    void getWorldPose(Vec3& pos, Quat& rot) const;
    Rigidbody* attachedRigidbody() const;
    // Body mass carried by this wheel (the body's mass shared among its wheels).
    float sprungMass() const { return sprungMass_; }
    // Suspension extension 0 (compressed) .. 1 (extended) after the last step.
    float suspensionTravel() const { return travel_; }

    void onEnable() override;
    void onDisable() override;
    void visit(FieldVisitor& v) override;

    // ---- engine internals
    // Each physics step: physicsStep casts the ray and applies the suspension; solveTyre then runs
    // a few rounds over all wheels (each round nudging its tyre impulse against what the other wheels
    // of the body did), and finishTyre settles the wheel's spin and slip; all before the world steps.
    void physicsStep(float dt);
    void solveTyre();
    void finishTyre();
    void afterStep(float dt);

private:
    PhysicsWorld* world_ = nullptr;
    bool grounded_ = false;
    WheelHit hit_;
    Ref<Collider> hitCollider_;
    float omega_ = 0;  // rad/s
    float spin_ = 0;   // degrees
    float length_ = 0; // suspension length (top to wheel centre)
    float travel_ = 1;
    float sprungMass_ = 0;
    bool lengthSet_ = false;
    float lastForwardSlip_ = 0, lastSidewaysSlip_ = 0;
    bool anchored_ = false;  // held by the brake at anchor_ (in the ground collider's frame)
    Vec3 anchor_{0};

    // The contact of the present step, between physicsStep and finishTyre.
    struct TyreSolve {
        bool active = false;
        bool sliding = false;
        bool held = false;  // brake holds the wheel still while the tyre grips
        btRigidBody* body = nullptr;
        btRigidBody* groundBody = nullptr;  // a dynamic body under the wheel
        Ref<Rigidbody> kinematicGround;
        Vec3 contact{0}, applyAt{0}, fwd{0}, side{0};
        Vec3 suspension{0};  // impulse still to apply
        float r = 0, inertia = 0, omegaFree = 0, brakeCap = 0, dt = 0;
        float fz = 0, mf = 0, ms = 0, gravityF = 0, gravityS = 0, staticF = 0, gripS = 0;
        float pf = 0, ps = 0;  // tyre impulses applied so far in this step
        float vf = 0, vs = 0;  // ground speeds at the end of the step without this tyre
        Vec3 relativeVelocity() const;
    };
    TyreSolve solve_;
};

}  // namespace gw
