#pragma once
// Joints between the Rigidbody on the joint's object and a connected body (or the world when none).
// The pose of both bodies when the joint is made is its rest pose. Disabling or destroying the joint
// frees both bodies; destroying either body ends the joint.

#include <limits>
#include <memory>

#include "platform/engine/game_object.h"

class btTypedConstraint;
class btRigidBody;

namespace gw {

class Rigidbody;
class PhysicsWorld;

struct SoftJointLimit {
    float limit = 0;  // degrees
    float bounciness = 0;
    float contactDistance = 0;
    void visit(FieldVisitor& v);
};

// Deletes Bullet constraints where their type is complete.
struct ConstraintDeleter {
    void operator()(btTypedConstraint* c) const;
};
using ConstraintPtr = std::unique_ptr<btTypedConstraint, ConstraintDeleter>;

class Joint : public Behaviour {
public:
    Ref<Rigidbody> connectedBody;  // empty: joined to the world
    Vec3 anchor{0};                // in the joint object's frame
    Vec3 axis{1, 0, 0};            // in the joint object's frame
    Vec3 connectedAnchor{0};       // in the connected body's frame (world when none)
    bool autoConfigureConnectedAnchor = true;
    bool enableCollision = false;  // between the two joined bodies
    float breakForce = std::numeric_limits<float>::infinity();
    float breakTorque = std::numeric_limits<float>::infinity();

    ~Joint() override;
    bool isJoined() const { return constraint_ != nullptr; }
    // True once the joint broke (force above breakForce); it stays broken.
    bool broken() const { return broken_; }

    void onEnable() override;
    void onDisable() override;
    void visit(FieldVisitor& v) override;

    // ---- engine internals
    void physicsSync();
    void releaseConstraint();
    void bodyRemoved(Rigidbody& rb);

protected:
    // The constraint between a and b (Bullet's fixed body for the world) with frames in their Bullet frames.
    virtual ConstraintPtr make(btRigidBody& a, btRigidBody* b, const void* frameA,
                                                    const void* frameB) = 0;
    virtual void signature(std::vector<float>& out) const;

private:
    PhysicsWorld* world_ = nullptr;
    ConstraintPtr constraint_;
    btRigidBody* a_ = nullptr;
    btRigidBody* b_ = nullptr;
    Ref<Rigidbody> own_, other_;
    int genA_ = -1, genB_ = -1;
    std::vector<float> sig_;
    bool broken_ = false;
    bool hadConnected_ = false;
};

// A ball joint with a twist range about `axis` and swing ranges about `swingAxis` (swing 1) and the
// axis normal to both (swing 2); ragdoll limbs, hitches.
class CharacterJoint : public Joint {
public:
    Vec3 swingAxis{0, 1, 0};
    SoftJointLimit lowTwistLimit{-20.f, 0, 0};
    SoftJointLimit highTwistLimit{70.f, 0, 0};
    SoftJointLimit swing1Limit{40.f, 0, 0};
    SoftJointLimit swing2Limit{40.f, 0, 0};
    void visit(FieldVisitor& v) override;

protected:
    ConstraintPtr make(btRigidBody& a, btRigidBody* b, const void* frameA,
                                            const void* frameB) override;
    void signature(std::vector<float>& out) const override;
};

// Holds the two bodies in their relative pose.
class FixedJoint : public Joint {
protected:
    ConstraintPtr make(btRigidBody& a, btRigidBody* b, const void* frameA,
                                            const void* frameB) override;
};

}  // namespace gw
