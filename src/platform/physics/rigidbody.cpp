/*
 * Passes velocity, force and sleep calls through to the Bullet body that PhysicsWorld holds for
 * this component. Enabling registers the component with the world and disabling takes it out; the
 * calls between look the body up through body(), which can give null, so getters then return a
 * fallback and setters do nothing. Pose changes take another path: they go to the transform, and
 * the world takes them in at its next step. Mass centre changes are stored here and mark the body
 * for a rebuild.
 */
#include "platform/physics/rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/physics_world.h"

namespace gw {

namespace {
// One NaN or infinite component rejects the whole vector, because Bullet would integrate it into
// the body's pose.
bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

// Covers destruction while still registered; a negative slot means there is nothing to remove.
Rigidbody::~Rigidbody() {
    if (world && worldSlot >= 0) world->removeBody(*this);
}

// Asked anew on each call rather than cached, since the world builds bodies on demand.
btRigidBody* Rigidbody::body() const { return world ? world->bulletBody(*this) : nullptr; }

void Rigidbody::onEnable() {
    world = &PhysicsWorld::of(gameObject().engine());
    world->addBody(*this);
}

void Rigidbody::onDisable() {
    if (world) world->removeBody(*this);
}

Vec3 Rigidbody::velocity() const {
    btRigidBody* b = body();
    return b ? bt::v(b->getLinearVelocity()) : Vec3(0);
}

void Rigidbody::setVelocity(const Vec3& v) {
    btRigidBody* b = body();
    if (!b || !finite(v) || isKinematic) return;
    // The linear factor cancels motion on locked axes: with factor (1, 0, 1), a velocity of (3, 5,
    // 0) becomes (3, 0, 0).
    b->setLinearVelocity(bt::v(v) * b->getLinearFactor());
    // A sleeping body is not integrated, so without this the new velocity would have no visible
    // effect.
    b->activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
    btRigidBody* b = body();
    return b ? bt::v(b->getAngularVelocity()) : Vec3(0);
}

void Rigidbody::setAngularVelocity(const Vec3& w) {
    btRigidBody* b = body();
    if (!b || !finite(w) || isKinematic) return;
    b->setAngularVelocity(bt::v(w) * b->getAngularFactor());
    b->activate(true);
}

Vec3 Rigidbody::getPointVelocity(const Vec3& p) const {
    btRigidBody* b = body();
    if (!b) return Vec3(0);
    // Despite its name, the Bullet call takes an offset from the mass centre in world axes and
    // returns v + w × r. With v (1, 0, 0), w (0, 2, 0) and offset (0, 0, 3) the result is (7, 0,
    // 0).
    return bt::v(b->getVelocityInLocalPoint(bt::v(p) - b->getCenterOfMassPosition()));
}

Vec3 Rigidbody::getRelativePointVelocity(const Vec3& local) const {
    return getPointVelocity(transform().transformPoint(local));
}

Vec3 Rigidbody::centerOfMass() const {
    if (customCenterOfMass) return customCenter;
    btRigidBody* b = body();
    if (!b) return Vec3(0);
    return transform().inverseTransformPoint(bt::v(b->getCenterOfMassPosition()));
}

void Rigidbody::setCenterOfMass(const Vec3& local) {
    if (!finite(local)) return;
    customCenterOfMass = true;
    customCenter = local;
    // A rebuild moves the Bullet frame while keeping the object where it is.
    if (world && worldSlot >= 0) world->markBodyDirty(*this);
}

void Rigidbody::resetCenterOfMass() {
    // customCenter keeps its old value; the flag alone decides whether centerOfMass() returns it.
    customCenterOfMass = false;
    if (world && worldSlot >= 0) world->markBodyDirty(*this);
}

Vec3 Rigidbody::worldCenterOfMass() const {
    btRigidBody* b = body();
    return b ? bt::v(b->getCenterOfMassPosition()) : transform().position();
}

Vec3 Rigidbody::position() const { return transform().position(); }
Quat Rigidbody::rotation() const { return transform().rotation(); }

void Rigidbody::movePosition(const Vec3& p) {
    if (!finite(p)) return;
    transform().setPosition(p);
}

void Rigidbody::moveRotation(const Quat& q) { transform().setRotation(glm::normalize(q)); }

void Rigidbody::addForce(const Vec3& f, ForceMode mode) {
    btRigidBody* b = body();
    if (!b || isKinematic || !finite(f)) return;
    const btVector3 v = bt::v(f);
    switch (mode) {
        case ForceMode::Force: b->applyCentralForce(v); break;
        // Multiplying by mass cancels Bullet's later division: mass 2 and f (0, 10, 0) give a
        // force of 20, hence an acceleration of 10.
        case ForceMode::Acceleration: b->applyCentralForce(v * std::max(mass, 1e-7f)); break;
        case ForceMode::Impulse: b->applyCentralImpulse(v); break;
        // Setting the velocity directly bypasses the linear factor that the apply calls use
        // internally, so it is applied here.
        case ForceMode::VelocityChange: b->setLinearVelocity(b->getLinearVelocity() + v * b->getLinearFactor()); break;
    }
    b->activate(true);
}

void Rigidbody::addRelativeForce(const Vec3& f, ForceMode mode) { addForce(transform().transformDirection(f), mode); }

void Rigidbody::addTorque(const Vec3& t, ForceMode mode) {
    btRigidBody* b = body();
    if (!b || isKinematic || !finite(t)) return;
    const btVector3 v = bt::v(t);
    const float dt = gameObject().engine().time().fixedDeltaTime;
    switch (mode) {
        case ForceMode::Force: b->applyTorque(v); break;
        case ForceMode::Impulse: b->applyTorqueImpulse(v); break;
        case ForceMode::Acceleration:
            // Adds one fixed step's worth of spin at once, without the inertia tensor: 10 rad/s²
            // at a step of 0.02 s adds 0.2 rad/s.
            b->setAngularVelocity(b->getAngularVelocity() + v * b->getAngularFactor() * dt);
            break;
        case ForceMode::VelocityChange: b->setAngularVelocity(b->getAngularVelocity() + v * b->getAngularFactor()); break;
    }
    b->activate(true);
}

void Rigidbody::addRelativeTorque(const Vec3& t, ForceMode mode) { addTorque(transform().transformDirection(t), mode); }

void Rigidbody::addForceAtPosition(const Vec3& f, const Vec3& p, ForceMode mode) {
    btRigidBody* b = body();
    if (!b || isKinematic || !finite(f) || !finite(p)) return;
    // Bullet expects the lever arm from the mass centre, so a force aimed through that centre
    // causes no spin.
    const btVector3 rel = bt::v(p) - b->getCenterOfMassPosition();
    const btVector3 v = bt::v(f);
    const float m = std::max(mass, 1e-7f);
    switch (mode) {
        case ForceMode::Force: b->applyForce(v, rel); break;
        case ForceMode::Acceleration: b->applyForce(v * m, rel); break;
        case ForceMode::Impulse: b->applyImpulse(v, rel); break;
        // The linear velocity changes by exactly v on free axes, while the added spin still
        // depends on the inertia.
        case ForceMode::VelocityChange: b->applyImpulse(v * m, rel); break;
    }
    b->activate(true);
}

bool Rigidbody::isSleeping() const {
    btRigidBody* b = body();
    return b && b->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::sleep() {
    btRigidBody* b = body();
    if (!b || isKinematic) return;
    // Clearing both velocities first keeps the body from resuming its old motion when it is woken.
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::wakeUp() {
    if (btRigidBody* b = body()) b->activate(true);
}

void Rigidbody::visit(FieldVisitor& v) {
    Behaviour::visit(v);
    v("mass", mass);
    v("drag", drag);
    v("angularDrag", angularDrag);
    v("useGravity", useGravity);
    v("isKinematic", isKinematic);
    v("constraints", constraints);
    v("maxAngularVelocity", maxAngularVelocity);
    v("detectCollisions", detectCollisions);
    v("sleepThreshold", sleepThreshold);
    v("centerOfMass", customCenter);
    v("useCenterOfMass", customCenterOfMass);
}

GW_REGISTER_COMPONENT(Rigidbody);

}  // namespace gw
