/*
 * Turns joint components into Bullet constraints and keeps the two in step. Before a physics step
 * the world calls physicsSync, which compares the present bodies, their build generations and a
 * list of the joint's numbers with those the constraint was made from. If they agree it just tests
 * for breaking; otherwise it drops the constraint and makes a new one from the present poses.
 * Subclasses supply make, which gets its two frames as untyped pointers to btTransform, and may
 * extend signature. A constraint holds raw body pointers, so it must be released before either
 * body is deleted.
 */
#include "platform/physics/joints.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace gw {

void SoftJointLimit::visit(FieldVisitor& v) {
    v("limit", limit);
    v("bounciness", bounciness);
    v("contactDistance", contactDistance);
}

void ConstraintDeleter::operator()(btTypedConstraint* c) const { delete c; }

Joint::~Joint() {
    if (world_) world_->removeJoint(*this);
}

void Joint::onEnable() {
    world_ = &PhysicsWorld::of(gameObject().engine());
    world_->addJoint(*this);
}

void Joint::onDisable() {
    if (world_) world_->removeJoint(*this);
}

// Does nothing when there is no constraint, so disabling, destruction and body removal may all
// lead here. hadConnected_ is kept, which lets physicsSync tell a joint that lost its body from
// one made to the world.
void Joint::releaseConstraint() {
    if (!constraint_) return;
    if (world_) world_->bullet().removeConstraint(constraint_.get());
    // Both bodies move freely from here on.
    if (a_) a_->activate(true);
    if (b_) b_->activate(true);
    constraint_.reset();
    a_ = b_ = nullptr;
}

void Joint::bodyRemoved(Rigidbody& rb) {
    if (own_.get() == &rb || other_.get() == &rb) releaseConstraint();
}

// A number listed here forces a new constraint when it changes. breakForce and breakTorque are
// left out because physicsSync reads them afresh each time.
void Joint::signature(std::vector<float>& out) const {
    out.insert(out.end(), {anchor.x, anchor.y, anchor.z, axis.x, axis.y, axis.z, connectedAnchor.x, connectedAnchor.y,
                           connectedAnchor.z, autoConfigureConnectedAnchor ? 1.f : 0.f, enableCollision ? 1.f : 0.f});
}

void Joint::physicsSync() {
    if (broken_) return;
    Rigidbody* own = getComponent<Rigidbody>();
    Rigidbody* other = connectedBody.get();
    if (other && other->worldSlot < 0) other = nullptr;  // a disabled body: joined to nothing
    // A joint whose connected body went away stays free (it does not fall back to the world) until
    // it is given a body again.
    if (!other && (connectedBody || hadConnected_)) {
        releaseConstraint();
        return;
    }
    if (!own || own->worldSlot < 0 || own == other) {
        if (!own && !constraint_) {
            // The flag is shared by all joints, so just the first one found without a body is
            // logged.
            static bool logged = false;
            if (!logged) Log::warning("Joint on " + name() + ": no Rigidbody on its object");
            logged = true;
        }
        releaseConstraint();
        return;
    }
    std::vector<float> sig;
    signature(sig);
    // A rebuild can move the centre of mass while the btRigidBody keeps its address. The joint
    // frames are relative to that centre, so the generation is compared as well as the pointer.
    const int genA = world_->bodyGeneration(*own);
    const int genB = other ? world_->bodyGeneration(*other) : -1;
    btRigidBody* a = world_->bulletBody(*own);
    btRigidBody* b = other ? world_->bulletBody(*other) : nullptr;
    if (constraint_) {
        const bool same = a == a_ && b == b_ && own_.get() == own && other_.get() == other && genA == genA_ &&
                          genB == genB_ && sig == sig_;
        if (same) {
            // Breaking: the impulse the solver needed, over the step.
            if (std::isfinite(breakForce) || std::isfinite(breakTorque)) {
                const float dt = gameObject().engine().time().fixedDeltaTime;
                // This runs before the world is stepped, so the impulse is that of the previous
                // step: 10 over a step of 0.02 s makes a force of 500.
                const float f = constraint_->getAppliedImpulse() / std::max(dt, 1e-6f);
                if (f > breakForce || f > breakTorque) {
                    broken_ = true;
                    releaseConstraint();
                }
            }
            return;
        }
        releaseConstraint();
    }
    if (!a) return;
    // The joint frame in world space: the anchor, with x along the axis.
    const Transform& t = transform();
    const Vec3 anchorW = t.transformPoint(anchor);
    const Vec3 x = safeNormalize(t.transformDirection(glm::length(axis) > 1e-6f ? axis : Vec3(1, 0, 0)));
    Vec3 y(0, 1, 0);
    if (auto* cj = dynamic_cast<CharacterJoint*>(this)) y = t.transformDirection(cj->swingAxis);
    y = projectOnPlane(y, x);
    // The wanted y may lie along x and project to nothing, as an upward axis does with y (0, 1,
    // 0). World up then stands in, or world X when x is itself nearly vertical.
    if (glm::length(y) < 1e-4f) y = projectOnPlane(std::abs(x.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0), x);
    y = safeNormalize(y);
    const Vec3 z = glm::cross(x, y);
    // btMatrix3x3 takes its numbers row by row, so the three axes end up as columns.
    btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    const btTransform jointW(basis, bt::v(anchorW));
    // With an automatic anchor both frames name the same world pose, which makes the present pose
    // the rest pose. Otherwise the second origin differs and the solver pulls the two anchors
    // together.
    btTransform otherW = jointW;
    if (!autoConfigureConnectedAnchor)
        otherW.setOrigin(bt::v(other ? other->transform().transformPoint(connectedAnchor) : connectedAnchor));
    const btTransform frameA = a->getCenterOfMassTransform().inverse() * jointW;
    const btTransform frameB = b ? b->getCenterOfMassTransform().inverse() * otherW : otherW;
    // Joined to the world: Bullet's fixed body sits at the origin, so its frame is the world frame.
    constraint_ = make(*a, b ? b : &btTypedConstraint::getFixedBody(), &frameA, &frameB);
    if (!constraint_) return;
    // Bullet's second argument switches collisions between the linked bodies off, hence the
    // negation.
    world_->bullet().addConstraint(constraint_.get(), !enableCollision);
    a_ = a;
    b_ = b;
    own_ = Ref<Rigidbody>(own);
    other_ = Ref<Rigidbody>(other);
    hadConnected_ = other != nullptr;
    genA_ = genA;
    genB_ = genB;
    sig_ = sig;
    a->activate(true);
    if (b) b->activate(true);
}

void Joint::visit(FieldVisitor& v) {
    Behaviour::visit(v);
    v("connectedBody", connectedBody);
    v("anchor", anchor);
    v("axis", axis);
    v("connectedAnchor", connectedAnchor);
    v("autoConfigureConnectedAnchor", autoConfigureConnectedAnchor);
    v("enableCollision", enableCollision);
    v("breakForce", breakForce);
    v("breakTorque", breakTorque);
}

// ---- character joint --------------------------------------------------------------------------------

ConstraintPtr CharacterJoint::make(btRigidBody& a, btRigidBody* b, const void* fa,
                                                        const void* fb) {
    btTransform frameA = *static_cast<const btTransform*>(fa);
    btTransform frameB = *static_cast<const btTransform*>(fb);
    // Bullet's twist range is symmetric: turn both frames to the middle of the low..high range.
    float lo = std::clamp(lowTwistLimit.limit, -177.f, 177.f), hi = std::clamp(highTwistLimit.limit, -177.f, 177.f);
    if (lo > hi) std::swap(lo, hi);
    // Limits of -20 and 70 degrees give a middle of 25 and a span of 45 to either side. The lower
    // bound keeps equal limits from giving a span of zero.
    const float mid = (lo + hi) * 0.5f * kDeg2Rad, span = std::max((hi - lo) * 0.5f * kDeg2Rad, 1e-3f);
    const btTransform twistMid(btQuaternion(btVector3(1, 0, 0), mid), btVector3(0, 0, 0));
    // Turning frame A alone shifts the zero of the twist between the frames; turning both alike
    // would leave it where it was.
    frameA = frameA * twistMid;
    auto* c = new btConeTwistConstraint(a, *b, frameA, frameB);
    // Bullet's swing span 1 turns about the frame's z, span 2 about its y (the swing axis).
    const float s1 = std::clamp(swing1Limit.limit, 0.5f, 177.f) * kDeg2Rad;
    const float s2 = std::clamp(swing2Limit.limit, 0.5f, 177.f) * kDeg2Rad;
    // Swing 1 turns about the frame's y, which is Bullet's second span, so s1 is passed after s2.
    c->setLimit(s2, s1, span, 1.f, 0.3f, 1.f);
    return ConstraintPtr(c);
}

void CharacterJoint::signature(std::vector<float>& out) const {
    Joint::signature(out);
    out.insert(out.end(), {swingAxis.x, swingAxis.y, swingAxis.z, lowTwistLimit.limit, highTwistLimit.limit,
                           swing1Limit.limit, swing2Limit.limit});
}

void CharacterJoint::visit(FieldVisitor& v) {
    Joint::visit(v);
    v("swingAxis", swingAxis);
    v("lowTwistLimit", lowTwistLimit);
    v("highTwistLimit", highTwistLimit);
    v("swing1Limit", swing1Limit);
    v("swing2Limit", swing2Limit);
}

// ---- fixed joint ------------------------------------------------------------------------------------

ConstraintPtr FixedJoint::make(btRigidBody& a, btRigidBody* b, const void* fa, const void* fb) {
    const btTransform& frameA = *static_cast<const btTransform*>(fa);
    const btTransform& frameB = *static_cast<const btTransform*>(fb);
    // In this constraint an axis whose lower and upper limits are equal is locked, so zeros on all
    // six axes hold the relative pose.
    auto* c = new btGeneric6DofConstraint(a, *b, frameA, frameB, true);
    c->setLinearLowerLimit(btVector3(0, 0, 0));
    c->setLinearUpperLimit(btVector3(0, 0, 0));
    c->setAngularLowerLimit(btVector3(0, 0, 0));
    c->setAngularUpperLimit(btVector3(0, 0, 0));
    return ConstraintPtr(c);
}

GW_REGISTER_COMPONENT(CharacterJoint);
GW_REGISTER_COMPONENT(FixedJoint);

}  // namespace gw
