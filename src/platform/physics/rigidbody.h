#pragma once
// A simulated body. Its colliders (on its object and on children without a Rigidbody of their own)
// form one compound shape. Fields may be changed at any time; they take effect at the next step.

#include "platform/engine/game_object.h"

class btRigidBody;

namespace gw {

class PhysicsWorld;

enum class ForceMode {
    Force,           // mass * distance / time^2, spread over the step
    Acceleration,    // distance / time^2, whatever the mass
    Impulse,         // mass * distance / time, at once
    VelocityChange,  // distance / time, at once, whatever the mass
};

// Bits of Rigidbody::constraints.
namespace RigidbodyConstraints {
inline constexpr int None = 0;
inline constexpr int FreezePositionX = 1 << 1;
inline constexpr int FreezePositionY = 1 << 2;
inline constexpr int FreezePositionZ = 1 << 3;
inline constexpr int FreezeRotationX = 1 << 4;
inline constexpr int FreezeRotationY = 1 << 5;
inline constexpr int FreezeRotationZ = 1 << 6;
inline constexpr int FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ;
inline constexpr int FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ;
inline constexpr int FreezeAll = FreezePosition | FreezeRotation;
}  // namespace RigidbodyConstraints

class Rigidbody : public Behaviour {
public:
    float mass = 1.f;
    float drag = 0.f;           // linear: velocity loses about drag * dt of itself per step
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;   // moved by its transform (and movePosition/moveRotation), not by forces
    int constraints = RigidbodyConstraints::None;
    float maxAngularVelocity = 50.f;  // radians per second
    bool detectCollisions = true;
    // Mass-normalised kinetic energy below which the body may fall asleep; 0 keeps it awake.
    float sleepThreshold = 0.005f;

    ~Rigidbody() override;

    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    Vec3 angularVelocity() const;  // radians per second, world axes
    void setAngularVelocity(const Vec3& w);
    // Velocity of the body at a world point.
    Vec3 getPointVelocity(const Vec3& worldPoint) const;
    Vec3 getRelativePointVelocity(const Vec3& localPoint) const;

    // Centre of mass in the object's frame; automatic (from the colliders) until set.
    Vec3 centerOfMass() const;
    void setCenterOfMass(const Vec3& local);
    void resetCenterOfMass();
    Vec3 worldCenterOfMass() const;

    // Pose of the body (same as its transform after each step).
    Vec3 position() const;
    Quat rotation() const;
    // For kinematic bodies: the pose to reach at the next step, moving through the world on the way
    // (pushing dynamic bodies and raising trigger events). Dynamic bodies are teleported.
    void movePosition(const Vec3& p);
    void moveRotation(const Quat& q);

    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(const Vec3& localForce, ForceMode mode = ForceMode::Force);
    void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(const Vec3& localTorque, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);

    bool isSleeping() const;
    void sleep();
    void wakeUp();

    void onEnable() override;
    void onDisable() override;
    void visit(FieldVisitor& v) override;

    // ---- engine internals
    btRigidBody* body() const;
    PhysicsWorld* world = nullptr;
    int worldSlot = -1;
    bool customCenterOfMass = false;
    Vec3 customCenter{0};
};

}  // namespace gw
