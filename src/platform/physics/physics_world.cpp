/*
 * Runs a Bullet world behind the engine's bodies and colliders and answers ray, sweep and overlap
 * queries from it. Records tie the two sides together: a body shares one Bullet object with its
 * solid colliders, while a static or trigger collider has its own. Changes mark records dirty or
 * queue colliders, and syncStructure applies them at the next step or query. A step takes in the
 * scene, readies joints and wheels, runs Bullet, writes poses back and gathers contacts into
 * pairs. Events go out last, because callbacks may add or remove bodies and colliders.
 */
#include "platform/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "platform/engine/log.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/joints.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/terrain.h"
#include "platform/physics/wheel_collider.h"

namespace gw {

namespace {

constexpr float kSolidTouch = 0.01f;   // contact points closer than this count as touching
constexpr float kTriggerTouch = 0.0f;  // triggers need an overlap

bool finiteVec(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

struct PairKey {
    uint64_t a, b;
    bool operator==(const PairKey&) const = default;
};
struct PairKeyHash {
    // The multiplication spreads the bits of a before b is mixed in. A plain xor would give
    // neighbouring ids the same hash: (2, 3) and (4, 5) would both come to 1.
    size_t operator()(const PairKey& k) const { return std::hash<uint64_t>()(k.a * 0x9E3779B97F4A7C15ull ^ k.b); }
};

// Heightfield contacts: a convex body landing near a triangle's edge gets the edge's normal from
// the neighbouring triangle, which tilts it and starts it rolling on flat ground. Contacts against
// terrain take the face normal of the triangle they were found on unless that is far off (a real
// corner).
bool terrainContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                         const btCollisionObjectWrapper* w1, int, int) {
    // Bullet may pass the terrain as either object, so both ways round are tried. The rest works
    // with wt as the terrain and wo as the other body, and side says how to write the result back.
    for (int side = 0; side < 2; ++side) {
        const btCollisionObjectWrapper* wt = side == 0 ? w0 : w1;  // the terrain's triangle
        const btCollisionObjectWrapper* wo = side == 0 ? w1 : w0;  // the other body's (child) shape
        if (!wt || !wo || wt->getCollisionShape()->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE) continue;
        // The wrapper's shape is the single triangle, while the collision object's shape is the
        // whole terrain. Triangles of mesh colliders fail this test and keep the contact Bullet
        // found.
        if (wt->getCollisionObject()->getCollisionShape()->getShapeType() != TERRAIN_SHAPE_PROXYTYPE) continue;
        if (!wo->getCollisionShape()->isConvex()) return false;
        const auto* tri = static_cast<const btTriangleShape*>(wt->getCollisionShape());
        btVector3 n = (tri->m_vertices1[1] - tri->m_vertices1[0]).cross(tri->m_vertices1[2] - tri->m_vertices1[0]);
        if (n.length2() < 1e-12f) return false;
        n = wt->getWorldTransform().getBasis() * n.normalized();
        // Normal out of the terrain towards the other body.
        const btVector3 out0 = side == 1 ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        if (n.dot(out0) < 0) n = -n;
        // 0.7 is the cosine of about 45 degrees: a face normal that leans further than that from
        // Bullet's normal is not used.
        if (n.dot(out0) < 0.7f) return false;  // a true corner of the ground: keep Bullet's answer
        const btVector3 v0 = wt->getWorldTransform() * tri->m_vertices1[0];
        const auto* convex = static_cast<const btConvexShape*>(wo->getCollisionShape());
        const btTransform& to = wo->getWorldTransform();
        // With a new normal the old points and depth no longer fit, so they are worked out again.
        // The other shape's furthest point into the ground is measured against the triangle's
        // plane: a sphere of radius 0.5 whose centre is 0.48 above flat ground reaches 0.02 below
        // it, so dist is -0.02, and pTerrain is that point lifted back onto the plane.
        const btVector3 pOther = to * convex->localGetSupportingVertex(to.getBasis().transpose() * -n);
        const btScalar dist = (pOther - v0).dot(n);
        const btVector3 pTerrain = pOther - n * dist;
        cp.m_distance1 = dist;
        // Bullet's normal points from the second object to the first, so the sign and the two
        // points change places with the side the terrain is on.
        if (side == 1) {
            cp.m_normalWorldOnB = n;
            cp.m_positionWorldOnA = pOther;
            cp.m_positionWorldOnB = pTerrain;
        } else {
            cp.m_normalWorldOnB = -n;
            cp.m_positionWorldOnA = pTerrain;
            cp.m_positionWorldOnB = pOther;
        }
        cp.m_localPointA = w0->getWorldTransform().invXform(cp.m_positionWorldOnA);
        cp.m_localPointB = w1->getWorldTransform().invXform(cp.m_positionWorldOnB);
        return false;
    }
    return false;
}

}  // namespace

namespace physics_internal {
// One Bullet collision object: a rigidbody with its solid colliders, or one static or trigger collider.
struct Rec {
    enum Kind { Static, Body, Trigger };
    Kind kind = Static;
    Rigidbody* rb = nullptr;               // Body: the body; Trigger: the body it rides on (may be null)
    // A body's record may have no members; a static or trigger record has exactly one and is
    // deleted with it.
    std::vector<Collider*> members;        // every collider of this object
    std::vector<Collider*> children;       // the colliders with a shape, in compound child order
    // Shares its index with children and childLocal. The shared pointers keep the shapes alive
    // while Bullet uses them through raw pointers.
    std::vector<std::shared_ptr<btCollisionShape>> shapes;
    std::vector<btTransform> childLocal;   // child poses in the object's frame (Body: its centre-of-mass frame)
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    // Declared after the shapes, so it is destroyed before the shapes it points to.
    std::unique_ptr<btCollisionObject> obj;  // a btRigidBody for Body
    bool compoundUsed = false;
    bool dirty = true;
    bool inWorld = false;
    // Version of the owner's transform that Bullet's pose matches. A different version at the next
    // step means that something other than writeBack moved the object.
    uint64_t seenVersion = ~0ull;
    int layer = 0;
    uint32_t layerBits = 0;  // layers of its colliders, for queries
    Vec3 comOffset{0};       // body frame origin from the object's origin, object axes (scaled)
    int slot = -1;
    // Goes up with every build of a body; joints compare it to learn that their frames are out of
    // date.
    int generation = 0;
    // rigidbody fields as last applied
    float mass = -1, drag = -1, angularDrag = -1, maxAngular = -1, sleep = -1;
    bool kinematic = false, gravity = true, detect = true;
    int constraints = -1;
    btVector3 preV{0, 0, 0}, preW{0, 0, 0}, preCom{0, 0, 0};  // before the step, for collision reports

    btRigidBody* body() const { return kind == Body ? static_cast<btRigidBody*>(obj.get()) : nullptr; }
    // In a compound the index is the child number reported by Bullet. Without one there is a
    // single child, and the index may be something else, such as a triangle number, so it is
    // ignored. The result is null for an empty record, an index out of range or a child that was
    // detached since the last build.
    Collider* colliderAt(int index) const {
        if (children.empty()) return nullptr;
        if (!compoundUsed) return children[0];
        return (index >= 0 && index < static_cast<int>(children.size())) ? children[index] : nullptr;
    }
    Transform& ownerTransform() const {
        return kind == Body ? rb->transform() : members[0]->transform();
    }
};
}  // namespace physics_internal
using physics_internal::Rec;

// The Bullet members are declared in the order they depend on each other, so the world is built
// last and destroyed first among them. The records come after the world and are therefore freed
// before it, which is why the destructor must take their objects out of the world first.
struct PhysicsWorld::Impl : btOverlapFilterCallback {
    PhysicsWorld& self;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<std::unique_ptr<Rec>> recs;
    // A registered collider has no entry here between being added and the next syncStructure, so
    // lookups must allow for a miss.
    std::unordered_map<const Collider*, Rec*> colRec;
    std::unordered_map<const Rigidbody*, Rec*> bodyRec;
    std::vector<Collider*> colliders;  // registered (enabled) colliders
    std::vector<Rigidbody*> bodies;
    std::vector<WheelCollider*> wheels;
    std::vector<Joint*> joints;
    // Holds raw pointers, so removeCollider has to take a leaving collider out of this list too.
    std::vector<Collider*> pending;  // to (re)place in a record
    bool structureDirty = false;
    bool refilterAll = false;
    std::unordered_set<PairKey, PairKeyHash> ignoredPairs;

    // One touching pair of colliders, kept from step to step. A pair whose seen equals stepNo
    // touches now, and if since equals it as well, the touch began in this step. For a pair that
    // began in step 7 and last touched in step 9, step 7 sends enter, 8 and 9 send stay and 10
    // sends exit.
    struct Pair {
        Ref<Collider> a, b;
        // Raw copies used for comparing identity, with ra the collider of the lower instance id.
        // Code that calls into the colliders goes through the Refs instead.
        const Collider* ra = nullptr;
        const Collider* rb = nullptr;
        bool trigger = false;
        int seen = -1;
        int since = 0;
        std::vector<ContactPoint> contacts;  // normals towards a
        float impulse = 0;
        int heard = 0;  // bit 1: a's side was told of the enter, bit 2: b's side
    };
    std::unordered_map<PairKey, Pair, PairKeyHash> pairs;
    struct Swept {
        Collider* a;
        Collider* b;
    };
    std::vector<Swept> swept;
    int stepNo = 0;
    int dispatchDepth = 0;

    explicit Impl(PhysicsWorld& s) : self(s) {
        world.getPairCache()->setOverlapFilterCallback(this);
        // Bullet then refreshes the bounding boxes of active objects alone. Code that moves an
        // object by hand must call updateSingleAabb, or the broadphase would go on finding it at
        // its old place.
        world.setForceUpdateAllAabbs(false);
        world.setGravity(btVector3(0, -9.81f, 0));
        world.getSolverInfo().m_numIterations = 10;
        // The callback is a global of Bullet, shared by all its worlds. The custom material flag,
        // set in build on static terrain, decides for which objects it is called.
        installTerrainContactSmoothing();
    }

    ~Impl() override {
        // Constraints go before the bodies they link, and bodies before the world.
        for (Joint* j : joints) j->releaseConstraint();
        for (auto& r : recs) removeFromWorld(*r);
        // The pair cache outlives the body of this destructor and must not call back into a partly
        // destroyed object.
        world.getPairCache()->setOverlapFilterCallback(nullptr);
    }

    static Rec* recOf(const btCollisionObject* o) { return o ? static_cast<Rec*>(o->getUserPointer()) : nullptr; }

    // ---- filtering
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        Rec* r0 = recOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        Rec* r1 = recOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!r0 || !r1)
            return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) &&
                   (p1->m_collisionFilterGroup & p0->m_collisionFilterMask);
        return shouldCollide(*r0, *r1);
    }

    static bool dynamicRec(const Rec& r) { return r.kind == Rec::Body && !r.kinematic; }

    // Bullet asks when two bounding boxes start to overlap, not at every step. A change to
    // anything read here, such as a layer, a mask or an ignored pair, therefore has no effect on
    // boxes that already overlap until the record is reinserted.
    bool shouldCollide(const Rec& a, const Rec& b) const {
        if (&a == &b) return false;
        if (a.rb && a.rb == b.rb) return false;  // a body's triggers and its own shape
        if ((a.rb && !a.rb->detectCollisions) || (b.rb && !b.rb->detectCollisions)) return false;
        // ignoreLayerCollision writes both directions, so looking one way is enough. This is the
        // layer of the record's owner; children on other layers are sorted out contact by contact
        // in collectContacts.
        if (!((self.masks_[a.layer] >> b.layer) & 1u)) return false;
        const bool trig = a.kind == Rec::Trigger || b.kind == Rec::Trigger;
        if (trig) {
            // A trigger pair needs a body on at least one side, a solid pair a body that is not
            // kinematic. A static trigger and a static wall thus form no pair.
            if (!a.rb && !b.rb) return false;
        } else if (!dynamicRec(a) && !dynamicRec(b)) {
            return false;
        }
        // One ignored pair among the members is enough to separate the two records as a whole.
        if (!ignoredPairs.empty())
            for (Collider* ca : a.members)
                for (Collider* cb : b.members)
                    if (ignoredPairs.count(key(ca, cb))) return false;
        return true;
    }

    // The lower id comes first, so (a, b) and (b, a) find the same entry.
    static PairKey key(const Collider* a, const Collider* b) {
        const uint64_t x = a->instanceId(), y = b->instanceId();
        return x < y ? PairKey{x, y} : PairKey{y, x};
    }

    bool layersCollide(const Collider& a, const Collider& b) const {
        return (self.masks_[a.gameObject().layer()] >> b.gameObject().layer()) & 1u;
    }

    // ---- records
    Rec* newRec(Rec::Kind kind) {
        auto r = std::make_unique<Rec>();
        r->kind = kind;
        r->slot = static_cast<int>(recs.size());
        recs.push_back(std::move(r));
        return recs.back().get();
    }

    void removeFromWorld(Rec& r) {
        if (!r.inWorld) return;
        // Bodies have a removal call of their own, because the dynamics world keeps lists of them
        // besides the common list of objects.
        if (btRigidBody* b = r.body()) world.removeRigidBody(b);
        else world.removeCollisionObject(r.obj.get());
        r.inWorld = false;
    }

    // Fills the gap with the last record, so record order is not stable and slot must follow. The
    // records themselves stay at their addresses, since the vector holds pointers, and the maps
    // and Bullet's user pointers remain valid. The record is destroyed on return.
    void deleteRec(Rec* r) {
        removeFromWorld(*r);
        for (Collider* c : r->members) colRec.erase(c);
        if (r->kind == Rec::Body) bodyRec.erase(r->rb);
        const int slot = r->slot;
        if (slot != static_cast<int>(recs.size()) - 1) {
            recs[slot] = std::move(recs.back());
            recs[slot]->slot = slot;
        }
        recs.pop_back();
    }

    // Takes a collider out of its record without ending its contacts.
    void detach(Collider& c) {
        // A body's record outlives its colliders and is only marked for a rebuild. A static or
        // trigger record has no purpose without its one collider and is deleted, which frees its
        // Bullet object at once.
        auto it = colRec.find(&c);
        if (it == colRec.end()) return;
        Rec* r = it->second;
        colRec.erase(it);
        if (r->kind == Rec::Body) {
            r->members.erase(std::remove(r->members.begin(), r->members.end(), &c), r->members.end());
            r->dirty = true;
            structureDirty = true;
            // The compound may still hold the shape until its rebuild; queries in between skip it.
            for (Collider*& ch : r->children)
                if (ch == &c) ch = nullptr;
        } else {
            r->members.clear();
            r->children.clear();
            deleteRec(r);
        }
    }

    // Starts at the collider's own object, so the nearest body wins. Bodies that are not in the
    // world are passed over: below a disabled body the collider belongs to the next enabled one
    // further up, or becomes static.
    Rigidbody* findBody(const Collider& c) const {
        for (const Transform* t = &c.transform(); t; t = t->parent())
            for (Rigidbody* rb : t->gameObject().getComponents<Rigidbody>())
                if (rb->worldSlot >= 0) return rb;
        return nullptr;
    }

    // Detaches first, so a collider may be queued twice or be placed already. Solid colliders join
    // the record of their body; a trigger gets its own record even below a body and just remembers
    // which body it rides on.
    void place(Collider& c) {
        detach(c);
        if (c.worldSlot < 0) return;
        Rigidbody* rb = findBody(c);
        if (rb && !c.isTrigger) {
            Rec* r = bodyRec[rb];
            r->members.push_back(&c);
            r->dirty = true;
            colRec[&c] = r;
        } else {
            Rec* r = newRec(c.isTrigger ? Rec::Trigger : Rec::Static);
            r->rb = rb;
            r->members.push_back(&c);
            colRec[&c] = r;
        }
        structureDirty = true;
    }

    void syncStructure() {
        if (!structureDirty) return;
        structureDirty = false;
        // Placing may mark further colliders; run until settled.
        while (!pending.empty()) {
            std::vector<Collider*> p;
            // Swapped out first, because the list being walked must not grow while place runs.
            p.swap(pending);
            for (Collider* c : p) place(*c);
        }
        // Building comes after all placing, so a body that gained five colliders is built once and
        // not five times.
        for (size_t i = 0; i < recs.size(); ++i)
            if (recs[i]->dirty) build(*recs[i]);
        if (refilterAll) {
            refilterAll = false;
            for (auto& r : recs) reinsert(*r);
        }
    }

    // Leaving and entering the world makes Bullet forget the object's pairs and ask shouldCollide
    // again.
    void reinsert(Rec& r) {
        if (!r.inWorld) return;
        removeFromWorld(r);
        addToWorld(r);
    }

    void addToWorld(Rec& r) {
        if (r.inWorld || !r.obj) return;
        if (btRigidBody* b = r.body()) {
            world.addRigidBody(b);
            // Adding a body can hand it the world's gravity, so one that opted out gets its zero
            // back.
            if (!r.gravity) b->setGravity(btVector3(0, 0, 0));
        } else {
            // Group and mask are left wide open because shouldCollide does the filtering.
            world.addCollisionObject(r.obj.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
            world.updateSingleAabb(r.obj.get());
        }
        r.inWorld = true;
    }

    // Object pose (position and rotation of the owner's transform) to the Bullet frame of the record.
    btTransform frameOf(const Rec& r, const Vec3& pos, const Quat& rot) const {
        // Bullet places a body by its centre of mass, the engine by the object's origin. With an
        // offset of (0, -0.5, 0), an unrotated object at height 2 has its Bullet frame at 1.5;
        // writeBack does the reverse.
        return bt::t(pos + rot * r.comOffset, rot);
    }

    void childPose(const Rec& r, const Collider& c, const btTransform& frame, btTransform& out) const {
        Vec3 p;
        Quat q;
        c.shapePose(p, q);
        out = frame.inverse() * bt::t(p, q);
        (void)r;
    }

    // Makes the Bullet side of one record anew from its members. The object is out of the world
    // meanwhile, since Bullet keeps pairs and boxes that belong to the old shape. A body keeps its
    // btRigidBody and its velocity through this; a static or trigger record without a shape ends
    // with no object at all.
    void build(Rec& r) {
        r.dirty = false;
        const bool wasIn = r.inWorld;
        removeFromWorld(r);
        r.children.clear();
        r.shapes.clear();
        r.childLocal.clear();
        r.layerBits = 0;
        for (Collider* c : r.members) {
            auto s = c->shape();
            // Counted before the shape is tested, so layerBits covers members without a shape too.
            // Queries use it as a quick first test and check the collider's own layer later.
            r.layerBits |= 1u << c->gameObject().layer();
            if (!s) continue;
            r.children.push_back(c);
            r.shapes.push_back(std::move(s));
        }
        Transform& t = r.ownerTransform();
        const Vec3 pos = t.position();
        const Quat rot = t.rotation();
        r.layer = t.gameObject().layer();
        r.seenVersion = t.version();

        if (r.kind == Rec::Body) {
            Rigidbody& rb = *r.rb;
            // Centre of mass: set by the game, or the volume-weighted centre of the shapes.
            Vec3 com(0);
            if (rb.customCenterOfMass) {
                // The custom centre is given in the object's unscaled frame, while comOffset is
                // stored with the scale applied.
                com = rb.customCenter * t.lossyScale();
            } else if (!r.children.empty()) {
                float wsum = 0;
                Vec3 acc(0);
                for (size_t i = 0; i < r.children.size(); ++i) {
                    Vec3 p;
                    Quat q;
                    r.children[i]->shapePose(p, q);
                    btVector3 mn, mx;
                    r.shapes[i]->getAabb(btTransform::getIdentity(), mn, mx);
                    const btVector3 e = mx - mn;
                    // The volume is that of the shape's bounding box. A box of volume 1 at x = 0
                    // and one of volume 2 at x = 3 put the centre at (0 * 1 + 3 * 2) / 3 = 2. The
                    // lower bound gives flat shapes some weight and keeps wsum above zero.
                    const float w = std::max(e.x() * e.y() * e.z(), 1e-6f);
                    // Undoing the object's rotation gives an offset in object axes, which stays
                    // valid as the body turns.
                    acc += glm::inverse(rot) * (p - pos) * w;
                    wsum += w;
                }
                com = acc / wsum;
            }
            r.comOffset = com;
        } else {
            r.comOffset = Vec3(0);
        }
        // A static or trigger collider's frame is its shape's own pose: no compound is needed.
        btTransform frame;
        if (r.kind == Rec::Body) {
            frame = frameOf(r, pos, rot);
        } else {
            Vec3 p;
            Quat q;
            r.members[0]->shapePose(p, q);
            frame = bt::t(p, q);
        }
        for (size_t i = 0; i < r.children.size(); ++i) {
            btTransform local;
            childPose(r, *r.children[i], frame, local);
            r.childLocal.push_back(local);
        }

        btCollisionShape* shape = nullptr;
        // True when a single child sits exactly on the frame, so no compound is needed to offset
        // it. The size of w is tested because a quaternion and its negative are the same rotation.
        const bool identity = r.children.size() == 1 && r.childLocal[0].getOrigin().length2() < 1e-10f &&
                              std::abs(std::abs(r.childLocal[0].getRotation().w()) - 1.f) < 1e-6f;
        r.compound.reset();
        r.compoundUsed = false;
        if (r.children.empty()) {
            if (r.kind != Rec::Body) {
                r.obj.reset();
                return;  // nothing to collide with yet
            }
            // A body without colliders must still fall and take forces, and Bullet needs some
            // shape on it.
            if (!r.empty) r.empty = std::make_unique<btEmptyShape>();
            shape = r.empty.get();
        } else if (identity && r.kind != Rec::Body) {
            shape = r.shapes[0].get();
        } else if (identity && r.shapes[0]->isConvex()) {
            shape = r.shapes[0].get();
        } else {
            r.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(r.children.size()));
            // Children go in by the order of r.children, on which colliderAt relies to turn
            // Bullet's child number into a collider.
            for (size_t i = 0; i < r.children.size(); ++i) r.compound->addChildShape(r.childLocal[i], r.shapes[i].get());
            shape = r.compound.get();
            r.compoundUsed = true;
        }

        // A Bullet object has one friction and one bounciness, so the first child speaks for the
        // whole compound.
        const float friction = r.children.empty() ? 0.6f : std::max(r.children[0]->friction, 0.f);
        const float bounce = r.children.empty() ? 0.f : std::clamp(r.children[0]->bounciness, 0.f, 1.f);
        if (r.kind == Rec::Body) {
            ++r.generation;
            btRigidBody* body = r.body();
            // The velocities are carried over, so a flying body that gains or loses a collider
            // does not stop in the air.
            Vec3 v(0), w(0);
            if (!body) {
                // The mass of 1 is replaced by applyBodyFields further down.
                btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, shape);
                r.obj = std::make_unique<btRigidBody>(info);
                body = r.body();
            } else {
                v = bt::v(body->getLinearVelocity());
                w = bt::v(body->getAngularVelocity());
            }
            body->setCollisionShape(shape);
            body->setWorldTransform(frame);
            // The interpolation pose is moved as well, so that the jump from the old frame is not
            // taken for motion.
            body->setInterpolationWorldTransform(frame);
            body->setCenterOfMassTransform(frame);
            r.mass = -1;  // re-apply every field
            r.constraints = -1;
            applyBodyFields(r, true);
            body->setLinearVelocity(bt::v(v));
            body->setAngularVelocity(bt::v(w));
        } else {
            if (!r.obj) r.obj = std::make_unique<btCollisionObject>();
            r.obj->setCollisionShape(shape);
            r.obj->setWorldTransform(frame);
            int flags = r.obj->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                                                       btCollisionObject::CF_NO_CONTACT_RESPONSE);
            // Bullet still finds contacts for such an object, which is how overlaps are noticed,
            // but the solver does not push with them.
            if (r.kind == Rec::Trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            if (r.rb) {
                // A trigger on a body moves along with it. Bullet skips a pair when both objects
                // are inactive, so it is kept awake and goes on noticing things that are asleep or
                // static.
                flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
                r.obj->setCollisionFlags(flags);
                r.obj->forceActivationState(DISABLE_DEACTIVATION);
            } else {
                flags |= btCollisionObject::CF_STATIC_OBJECT;
                // Bullet calls the contact callback just for objects with this flag; without it
                // terrain contacts would keep their edge normals.
                if (shape->getShapeType() == TERRAIN_SHAPE_PROXYTYPE) flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
                r.obj->setCollisionFlags(flags);
                r.obj->forceActivationState(ISLAND_SLEEPING);
            }
        }
        // recOf reads this pointer; filtering, contacts and queries all find their record through
        // it.
        r.obj->setUserPointer(&r);
        // Bullet multiplies the values of the two objects, so roots give the geometric mean: 0.9
        // against 0.4 makes 0.6, and two equal surfaces keep their own value.
        r.obj->setFriction(std::sqrt(friction));
        r.obj->setRestitution(std::sqrt(bounce));
        (void)wasIn;
        addToWorld(r);
        // Joints hold the Bullet body; they are checked against it before every step.
    }

    // Applies the rigidbody's public fields when they changed; a kinematic switch needs a rebuild of mass.
    void applyBodyFields(Rec& r, bool force) {
        // Each field is compared with the value last applied, so a body that nobody touched costs
        // a few comparisons per step. With force set, as after a build, all but detectCollisions
        // is applied again.
        Rigidbody& rb = *r.rb;
        btRigidBody* b = r.body();
        if (!b) return;
        // Bullet reads a mass of zero as immovable, so zero and negative masses become a tiny
        // positive one.
        const float mass = std::max(rb.mass, 1e-7f);
        const bool massChanged = force || mass != r.mass || rb.isKinematic != r.kinematic;
        if (massChanged) {
            const bool wasIn = r.inWorld;
            // Bullet sorts a body into its lists and filter groups when it is added, depending on
            // whether it can move. Switching the kinematic flag therefore takes it out and adds it
            // again below.
            if (wasIn && rb.isKinematic != r.kinematic) removeFromWorld(r);
            r.mass = mass;
            r.kinematic = rb.isKinematic;
            int flags = b->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
            if (rb.isKinematic) {
                b->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
                b->setMassProps(0, btVector3(0, 0, 0));
                b->forceActivationState(DISABLE_DEACTIVATION);
                b->setLinearVelocity(btVector3(0, 0, 0));
                b->setAngularVelocity(btVector3(0, 0, 0));
            } else {
                b->setCollisionFlags(flags);
                btVector3 inertia(0, 0, 0);
                btCollisionShape* s = b->getCollisionShape();
                if (s && s->getShapeType() != EMPTY_SHAPE_PROXYTYPE) s->calculateLocalInertia(mass, inertia);
                else inertia = btVector3(0.1f, 0.1f, 0.1f) * mass;
                b->setMassProps(mass, inertia);
                // A kinematic body was barred from sleeping; once dynamic it gets a normal state
                // again.
                if (b->getActivationState() == DISABLE_DEACTIVATION) b->forceActivationState(ACTIVE_TAG);
                b->activate(true);
            }
            b->updateInertiaTensor();
            if (wasIn && !r.inWorld) addToWorld(r);
            // Gravity and the sleep state depend on the mass or the kinematic flag, so the
            // remaining fields are applied again too.
            force = true;
        }
        if (force || rb.drag != r.drag || rb.angularDrag != r.angularDrag) {
            r.drag = rb.drag;
            r.angularDrag = rb.angularDrag;
            // Damping per second that matches "drag * dt of the velocity per step".
            const float lin = 1.f - std::exp(-std::max(rb.drag, 0.f));
            const float ang = 1.f - std::exp(-std::max(rb.angularDrag, 0.f));
            b->setDamping(std::clamp(lin, 0.f, 1.f), std::clamp(ang, 0.f, 1.f));
        }
        if (force || rb.useGravity != r.gravity) {
            r.gravity = rb.useGravity;
            if (rb.useGravity) {
                // The flag keeps Bullet from handing out the world's gravity again when the body
                // is re-added or the world's gravity changes.
                b->setFlags(b->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
                b->setGravity(world.getGravity());
            } else {
                b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);
                b->setGravity(btVector3(0, 0, 0));
            }
        }
        if (force || rb.constraints != r.constraints) {
            r.constraints = rb.constraints;
            const int c = rb.constraints;
            // A factor of zero cancels what forces and impulses would do along that world axis,
            // and one leaves it alone.
            b->setLinearFactor(btVector3((c & RigidbodyConstraints::FreezePositionX) ? 0.f : 1.f,
                                         (c & RigidbodyConstraints::FreezePositionY) ? 0.f : 1.f,
                                         (c & RigidbodyConstraints::FreezePositionZ) ? 0.f : 1.f));
            b->setAngularFactor(btVector3((c & RigidbodyConstraints::FreezeRotationX) ? 0.f : 1.f,
                                          (c & RigidbodyConstraints::FreezeRotationY) ? 0.f : 1.f,
                                          (c & RigidbodyConstraints::FreezeRotationZ) ? 0.f : 1.f));
        }
        if (force || rb.sleepThreshold != r.sleep) {
            r.sleep = rb.sleepThreshold;
            // Energy per mass e = v^2 / 2: the speed at which the body counts as still.
            const float v = std::sqrt(2.f * std::max(rb.sleepThreshold, 0.f));
            b->setSleepingThresholds(v, v * 1.5f);
            if (!r.kinematic) {
                // A threshold of zero or less keeps the body awake for good. Kinematic bodies are
                // left out, since theirs must stay disabled whatever the threshold is.
                if (rb.sleepThreshold <= 0) b->forceActivationState(DISABLE_DEACTIVATION);
                else if (b->getActivationState() == DISABLE_DEACTIVATION) b->forceActivationState(ACTIVE_TAG);
            }
        }
        if (rb.detectCollisions != r.detect) {
            // shouldCollide reads the flag from the Rigidbody, so it takes a reinsertion to make
            // Bullet ask again.
            r.detect = rb.detectCollisions;
            if (r.inWorld) reinsert(r);
        }
    }

    // ---- per step: take in what game code changed
    void syncScene(float dt) {
        // This first pass merely marks and queues, because moving colliders between records would
        // change the lists being walked. syncStructure then does the work, and the second pass
        // takes in layers, fields and poses on settled records.
        for (size_t i = 0; i < recs.size(); ++i) {
            Rec& r = *recs[i];
            // Colliders whose trigger flag changed move to another record.
            for (Collider* c : r.members)
                if (c->isTrigger != (r.kind == Rec::Trigger)) {
                    pending.push_back(c);
                    structureDirty = true;
                }
            for (Collider* c : r.members)
                if (c->shapeStale()) {
                    r.dirty = true;
                    structureDirty = true;
                }
            // Objects moved to another parent may now belong to another body (or none).
            Transform& t = r.ownerTransform();
            if (r.kind == Rec::Body) {
                // A collider on the body's own object cannot be moved to another parent apart from
                // it, so just those on other objects are checked.
                for (Collider* c : r.members)
                    if (&c->gameObject() != &r.rb->gameObject() && !c->transform().isChildOf(t)) {
                        pending.push_back(c);
                        structureDirty = true;
                    }
            } else if (t.version() != r.seenVersion && findBody(*r.members[0]) != r.rb) {
                // A collider is looked up again once its transform version has changed, which
                // spares a walk up the hierarchy for everything that stands still.
                pending.push_back(r.members[0]);
                structureDirty = true;
            }
        }
        syncStructure();
        for (size_t i = 0; i < recs.size(); ++i) {
            Rec& r = *recs[i];
            // Records without a shape have no Bullet object until a later build gives them one.
            if (!r.obj) continue;
            Transform& t = r.ownerTransform();
            if (t.gameObject().layer() != r.layer) {
                r.layer = t.gameObject().layer();
                reinsert(r);
            }
            if (r.kind == Rec::Body) {
                // Fields come before the pose, because syncBodyPose treats a kinematic body
                // differently and must see the present setting.
                applyBodyFields(r, false);
                syncBodyPose(r, dt);
                syncChildren(r);
            } else if (t.version() != r.seenVersion) {
                r.seenVersion = t.version();
                Vec3 p;
                Quat q;
                r.members[0]->shapePose(p, q);
                const btTransform to = bt::t(p, q);
                // The sweep needs the old pose, so it runs before the new one is written.
                if (r.kind == Rec::Trigger) sweep(r, r.obj->getWorldTransform(), to);
                r.obj->setWorldTransform(to);
                r.obj->setInterpolationWorldTransform(to);
                if (r.inWorld) world.updateSingleAabb(r.obj.get());
            }
        }
    }

    void syncBodyPose(Rec& r, float dt) {
        btRigidBody* b = r.body();
        Transform& t = r.rb->transform();
        // writeBack records the version it produced, so equality means that game code has not
        // moved the object. A kinematic body that stands still loses the velocity of its last
        // move, or it would go on pushing what touches it.
        if (t.version() == r.seenVersion) {
            if (r.kinematic) {
                b->setLinearVelocity(btVector3(0, 0, 0));
                b->setAngularVelocity(btVector3(0, 0, 0));
            }
            return;
        }
        r.seenVersion = t.version();
        const btTransform to = frameOf(r, t.position(), t.rotation());
        const btTransform from = b->getWorldTransform();
        if (r.kinematic) {
            // Moving a kinematic body carries velocity so that what it pushes is pushed properly.
            if (dt > 0) {
                // A move of 0.1 in a step of 0.02 s becomes a velocity of 5.
                b->setLinearVelocity((to.getOrigin() - from.getOrigin()) / dt);
                const btQuaternion dq = to.getRotation() * from.getRotation().inverse();
                btVector3 axis = dq.getAxis();
                btScalar angle = dq.getAngle();
                // Takes the short way round: a turn of 350 degrees becomes one of -10.
                if (angle > SIMD_PI) angle -= SIMD_2_PI;
                b->setAngularVelocity(axis * (angle / dt));
            }
            sweep(r, from, to);
        } else {
            // A dynamic body that is moved this way keeps its velocity. It is woken because a
            // sleeping one would hang at its new place.
            b->activate(true);
        }
        b->setWorldTransform(to);
        b->setInterpolationWorldTransform(to);
        b->setCenterOfMassTransform(to);
        if (r.inWorld) world.updateSingleAabb(b);
    }

    // Colliders on child objects may move within the body (animated parts); follow them.
    void syncChildren(Rec& r) {
        if (!r.compoundUsed) return;
        btRigidBody* b = r.body();
        bool changed = false;
        const Transform& t = r.rb->transform();
        const btTransform frame = frameOf(r, t.position(), t.rotation());
        for (size_t i = 0; i < r.children.size(); ++i) {
            Collider* c = r.children[i];
            // Null marks a detached child. Colliders on the body's own object keep their place in
            // it, so just those on child objects can have moved.
            if (!c || &c->gameObject() == &r.rb->gameObject()) continue;
            btTransform local;
            childPose(r, *c, frame, local);
            // Small tolerances keep rounding noise from refitting the compound each step. The
            // absolute value of the dot product treats a quaternion and its negative as equal.
            if ((local.getOrigin() - r.childLocal[i].getOrigin()).length2() > 1e-10f ||
                std::abs(local.getRotation().dot(r.childLocal[i].getRotation())) < 1.f - 1e-7f) {
                r.childLocal[i] = local;
                // The last argument puts off the refit of the compound's box, which is done once
                // below for all moved children.
                r.compound->updateChildTransform(static_cast<int>(i), local, false);
                changed = true;
            }
        }
        if (changed) {
            r.compound->recalculateLocalAabb();
            if (r.inWorld) world.updateSingleAabb(b);
        }
    }

    // A body or trigger moved by its transform: find triggers passed through on the way.
    void sweep(Rec& r, const btTransform& from, const btTransform& to) {
        if (!r.inWorld || r.children.empty()) return;
        const float moved = (to.getOrigin() - from.getOrigin()).length();
        // Collects hits without ending the sweep. A moving body takes note of triggers only, while
        // a moving trigger takes note of solid colliders and triggers alike. The pairs wait in
        // swept until collectContacts.
        struct CB : btCollisionWorld::ConvexResultCallback {
            Impl* w;
            Rec* self;
            Collider* mine;
            bool mineTrigger;
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                Rec* o = recOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
                if (!o || o == self) return false;
                if (!mineTrigger && o->kind != Rec::Trigger) return false;
                return w->shouldCollide(*self, *o);
            }
            btScalar addSingleResult(btCollisionWorld::LocalConvexResult& res, bool) override {
                Rec* o = recOf(res.m_hitCollisionObject);
                if (!o) return m_closestHitFraction;
                Collider* c = o->colliderAt(res.m_localShapeInfo ? res.m_localShapeInfo->m_triangleIndex : 0);
                if (c && c != mine && (mineTrigger || c->isTrigger) && w->layersCollide(*mine, *c))
                    w->swept.push_back({mine, c});
                return m_closestHitFraction;  // keep looking: every trigger on the way counts
            }
        };
        for (size_t i = 0; i < r.children.size(); ++i) {
            Collider* c = r.children[i];
            // Bullet can sweep convex shapes alone.
            if (!c || !r.shapes[i]->isConvex()) continue;
            btVector3 mn, mx;
            r.shapes[i]->getAabb(btTransform::getIdentity(), mn, mx);
            const btVector3 e = mx - mn;
            // Short moves are caught by the overlap test at the new pose.
            if (moved < 0.25f * std::min(e.x(), std::min(e.y(), e.z()))) continue;
            CB cb;
            cb.w = this;
            cb.self = &r;
            cb.mine = c;
            cb.mineTrigger = r.kind == Rec::Trigger;
            const btTransform a = from * r.childLocal[i], b = to * r.childLocal[i];
            if ((a.getOrigin() - b.getOrigin()).length2() < 1e-12f) continue;
            world.convexSweepTest(static_cast<btConvexShape*>(r.shapes[i].get()), a, b, cb, 0.f);
        }
    }

    void writeBack() {
        for (auto& rp : recs) {
            Rec& r = *rp;
            // Kinematic bodies follow their transforms, not the other way round.
            if (r.kind != Rec::Body || r.kinematic || !r.inWorld) continue;
            btRigidBody* b = r.body();
            // A sleeping body has not moved. Leaving its transform alone keeps the version from
            // changing without need.
            if (!b->isActive()) continue;
            const float maxW = r.rb->maxAngularVelocity;
            if (maxW > 0) {
                const btVector3 w = b->getAngularVelocity();
                // Scales the spin down without turning its axis: with a limit of 7, a speed of 14
                // is halved. A limit of zero or less means no limit.
                if (w.length2() > maxW * maxW) b->setAngularVelocity(w * (maxW / w.length()));
            }
            const btTransform& wt = b->getWorldTransform();
            const Quat rot = bt::q(wt.getRotation());
            const Vec3 pos = bt::v(wt.getOrigin()) - rot * r.comOffset;
            Transform& t = r.rb->transform();
            t.setPositionAndRotation(pos, rot);
            // Noting our own write keeps the next syncBodyPose from taking it for a move by game
            // code, which would wake the body at every step.
            r.seenVersion = t.version();
        }
    }

    // ---- events
    void collectContacts() {
        // The new number is what touchPair stamps on pairs and what dispatchStep compares, so it
        // must change once per step, before any contact is read.
        ++stepNo;
        const int n = dispatcher.getNumManifolds();
        for (int m = 0; m < n; ++m) {
            btPersistentManifold* man = dispatcher.getManifoldByIndexInternal(m);
            const int np = man->getNumContacts();
            if (np == 0) continue;
            Rec* r0 = recOf(man->getBody0());
            Rec* r1 = recOf(man->getBody1());
            if (!r0 || !r1) continue;
            const bool trigger = r0->kind == Rec::Trigger || r1->kind == Rec::Trigger;
            const float touch = trigger ? kTriggerTouch : kSolidTouch;
            for (int i = 0; i < np; ++i) {
                const btManifoldPoint& pt = man->getContactPoint(i);
                // Bullet keeps points in a manifold that are near but apart, with a positive
                // distance.
                if (pt.getDistance() > touch) continue;
                Collider* c0 = r0->colliderAt(r0->compoundUsed ? pt.m_index0 : 0);
                Collider* c1 = r1->colliderAt(r1->compoundUsed ? pt.m_index1 : 0);
                if (!c0 || !c1 || c0 == c1) continue;
                // The broadphase filter knew just the layer of the record's owner; here each
                // collider's own object layer counts.
                if (!layersCollide(*c0, *c1)) continue;
                Pair& p = touchPair(c0, c1, trigger);
                // At most 16 points are kept for a pair, and the impulse sums those same points.
                if (!trigger && p.contacts.size() < 16) {
                    ContactPoint cp;
                    cp.point = (bt::v(pt.getPositionWorldOnA()) + bt::v(pt.getPositionWorldOnB())) * 0.5f;
                    // Bullet's normal points from body1 towards body0.
                    Vec3 nrm = bt::v(pt.m_normalWorldOnB);
                    // The manifold's order of bodies need not match the order of ids in the pair.
                    // Turning the normal here makes the stored ones all point towards ra.
                    if (p.ra != c0) nrm = -nrm;
                    cp.normal = nrm;
                    cp.separation = pt.getDistance();
                    p.contacts.push_back(cp);
                    p.impulse += pt.getAppliedImpulse();
                }
            }
        }
        // Adds triggers that were passed through between two steps. If the two do not overlap at
        // the end, the pair is seen in this step alone, so it sends its enter now and its exit in
        // the next step.
        for (const Swept& s : swept)
            if (colRec.count(s.a) && colRec.count(s.b)) touchPair(s.a, s.b, true);
        swept.clear();
    }

    // Finds or makes the entry of a pair and marks it as touching in this step. It may be called
    // many times per step, by several manifolds and by swept pairs; the first call clears last
    // step's contacts and the later ones add to the same list.
    Pair& touchPair(Collider* c0, Collider* c1, bool trigger) {
        const PairKey k = key(c0, c1);
        auto [it, fresh] = pairs.try_emplace(k);
        Pair& p = it->second;
        if (fresh) {
            const bool lowFirst = c0->instanceId() < c1->instanceId();
            p.ra = lowFirst ? c0 : c1;
            p.rb = lowFirst ? c1 : c0;
            p.a = Ref<Collider>(const_cast<Collider*>(p.ra));
            p.b = Ref<Collider>(const_cast<Collider*>(p.rb));
            p.trigger = trigger;
            p.since = stepNo;
        }
        if (p.seen != stepNo) {
            p.seen = stepNo;
            p.contacts.clear();
            p.impulse = 0;
        }
        return p;
    }

    enum class Ev { Enter, Stay, Exit };
    struct Event {
        PairKey key;
        Ev kind;
        Ref<Collider> a, b;
        bool trigger;
        int heard = 3;  // exits go only to the sides that heard the enter
    };

    void dispatchStep() {
        // The events are listed in full before the first callback runs, because a callback can
        // remove colliders and so change pairs while it would be walked.
        std::vector<Event> events;
        events.reserve(pairs.size());
        for (auto it = pairs.begin(); it != pairs.end();) {
            Pair& p = it->second;
            if (p.seen == stepNo) {
                events.push_back({it->first, p.since == stepNo ? Ev::Enter : Ev::Stay, p.a, p.b, p.trigger});
                ++it;
            } else {
                events.push_back({it->first, Ev::Exit, p.a, p.b, p.trigger, p.heard});
                it = pairs.erase(it);
            }
        }
        // Exits first, then enters, then stays: an object leaving one zone and entering another in
        // the same step hears about it in that order.
        std::stable_sort(events.begin(), events.end(), [](const Event& x, const Event& y) {
            auto rank = [](Ev e) { return e == Ev::Exit ? 0 : e == Ev::Enter ? 1 : 2; };
            return rank(x.kind) < rank(y.kind);
        });
        ++dispatchDepth;
        for (const Event& e : events) {
            Collider* a = e.a.get();
            Collider* b = e.b.get();
            if (!a || !b) continue;
            const Pair* p = nullptr;
            if (e.kind != Ev::Exit) {
                // Looked up again for each event, since a pointer taken earlier would dangle once
                // a callback erased the pair.
                auto it = pairs.find(e.key);
                if (it == pairs.end()) continue;  // ended during an earlier callback of this step
                p = &it->second;
            }
            deliver(*a, *b, e.kind, e.trigger, p, e.heard);
        }
        --dispatchDepth;
    }

    // Sends one event of a pair to both sides.
    void deliver(Collider& a, Collider& b, Ev kind, bool trigger, const Pair* p, int heard) {
        // The first side's callback may destroy either collider, so both are held as Refs and
        // fetched anew for the second side.
        const Ref<Collider> ra(&a), rb(&b);
        const PairKey k = key(&a, &b);
        for (int side = 0; side < 2; ++side) {
            Collider* self = (side == 0 ? ra : rb).get();
            Collider* other = (side == 0 ? rb : ra).get();
            if (!self || !other) return;
            // Sides are a (lower id) and b of the pair; the pair may name them either way round here.
            const int bit = self->instanceId() < other->instanceId() ? 1 : 2;
            if (kind == Ev::Exit && !(heard & bit)) continue;
            if (kind == Ev::Enter)
                if (auto it = pairs.find(k); it != pairs.end()) it->second.heard |= bit;
            if (trigger) {
                sendTrigger(*self, *other, kind);
            } else {
                Collision col;
                fillCollision(col, *self, *other, p, side == 1);
                sendCollision(*self, col, kind);
            }
            // The first side's callback ended the pair, so the second side is not told of a touch
            // that is over.
            if (kind != Ev::Exit && !pairs.count(k)) return;  // ended by the callback
        }
    }

    void fillCollision(Collision& col, Collider& self, Collider& other, const Pair* p, bool flip) {
        col.collider = &other;
        col.gameObject = &other.gameObject();
        col.transform = &other.transform();
        col.layer = other.gameObject().layer();
        Rec* ro = colRec.count(&other) ? colRec[&other] : nullptr;
        Rec* rs = colRec.count(&self) ? colRec[&self] : nullptr;
        col.rigidbody = ro && ro->kind == Rec::Body ? ro->rb : nullptr;
        col.otherMass = ro && ro->kind == Rec::Body && !ro->kinematic ? ro->rb->mass : 0.f;
        // Exits come without a pair, so their contacts, impulse and relative velocity stay empty
        // or zero.
        if (!p) return;
        col.impulse = p->impulse;
        Vec3 at(0);
        for (const ContactPoint& c : p->contacts) {
            ContactPoint cp = c;
            // Stored normals point towards the pair's first collider; the second side needs them
            // turned round.
            if (flip) cp.normal = -cp.normal;
            cp.thisCollider = &self;
            cp.otherCollider = &other;
            col.contacts.push_back(cp);
            at += c.point;
        }
        // The mean of the contact points is where both velocities are taken.
        if (!p->contacts.empty()) at /= static_cast<float>(p->contacts.size());
        // Velocities from before the step: after it the solver has already stopped the bodies.
        auto velAt = [&](Rec* r) -> Vec3 {
            if (!r || r->kind != Rec::Body || !r->body()) return Vec3(0);
            // Velocity of a point on a turning body: that of the centre plus spin cross arm.
            // Anything that is not a body counts as standing still.
            return bt::v(r->preV + r->preW.cross(bt::v(at) - r->preCom));
        };
        // For a body falling at 5 onto static ground, the ground is told (0, -5, 0) and the body
        // (0, 5, 0).
        col.relativeVelocity = velAt(ro) - velAt(rs);
    }

    // The behaviours that hear about a collider: those on its object and on its body's object.
    void receivers(Collider& c, std::vector<Ref<Behaviour>>& out) {
        // The listeners are listed as Refs before any is called, because callbacks may add, remove
        // or destroy components of the same objects.
        out.clear();
        auto addFrom = [&](GameObject& go) {
            for (const auto& comp : go.components())
                if (auto* b = dynamic_cast<Behaviour*>(comp.get()); b && b->alive()) out.emplace_back(b);
        };
        addFrom(c.gameObject());
        Rec* r = colRec.count(&c) ? colRec[&c] : nullptr;
        Rigidbody* rb = r ? r->rb : nullptr;
        // The body's object is added only when it differs from the collider's, or its behaviours
        // would hear the event twice.
        if (rb && &rb->gameObject() != &c.gameObject() && rb->alive()) addFrom(rb->gameObject());
    }

    // Asked right before each call and not when the list is made, since an earlier listener may
    // have destroyed or deactivated a later one.
    static bool canHear(Behaviour* b) {
        return b && !b->destroying() && !b->gameObject().destroying() && b->gameObject().activeInHierarchy();
    }

    void sendTrigger(Collider& self, Collider& other, Ev kind) {
        std::vector<Ref<Behaviour>> list;
        receivers(self, list);
        const Ref<Collider> ro(&other);
        for (auto& r : list) {
            Behaviour* b = r.get();
            Collider* o = ro.get();
            // Once a listener has destroyed the other collider there is nothing left to pass on,
            // so the remaining listeners are skipped.
            if (!o) return;
            if (!canHear(b)) continue;
            if (kind == Ev::Enter) b->onTriggerEnter(*o);
            else if (kind == Ev::Stay) b->onTriggerStay(*o);
            else b->onTriggerExit(*o);
        }
    }

    void sendCollision(Collider& self, const Collision& col, Ev kind) {
        std::vector<Ref<Behaviour>> list;
        receivers(self, list);
        const Ref<Collider> ro(col.collider);
        for (auto& r : list) {
            Behaviour* b = r.get();
            // The Collision holds raw pointers to the other side, so delivery stops as soon as
            // that collider is gone.
            if (!ro.get()) return;
            if (!canHear(b)) continue;
            if (kind == Ev::Enter) b->onCollisionEnter(col);
            else if (kind == Ev::Stay) b->onCollisionStay(col);
            else b->onCollisionExit(col);
        }
    }

    // A collider leaves the world: its pairs end now, with exits while both sides still exist.
    void endPairsOf(Collider& c, bool notify) {
        // All pairs of the collider are erased before the first exit is sent. Callbacks then no
        // longer find them, and a nested call cannot send the same exits twice.
        std::vector<Event> exits;
        for (auto it = pairs.begin(); it != pairs.end();) {
            // Compares raw pointers, which works even when a Ref no longer yields its object.
            if (it->second.ra == &c || it->second.rb == &c) {
                exits.push_back({it->first, Ev::Exit, it->second.a, it->second.b, it->second.trigger, it->second.heard});
                it = pairs.erase(it);
            } else {
                ++it;
            }
        }
        if (!notify) return;
        for (const Event& e : exits) {
            // The leaving collider is still alive here: this runs from its onDisable.
            Collider* a = e.a.get();
            Collider* b = e.b.get();
            if (!a || !b) continue;
            deliver(*a, *b, Ev::Exit, e.trigger, nullptr, e.heard);
        }
    }

    void wakeBodiesIn(const Bounds& box, const Collider* ground) {
        const btVector3 mn = bt::v(box.min), mx = bt::v(box.max);
        // Compares bounding boxes, so a body that is merely near the region may be woken too.
        auto meets = [&](const btCollisionObject* o) {
            btVector3 a0, a1;
            o->getCollisionShape()->getAabb(o->getWorldTransform(), a0, a1);
            return a0.x() <= mx.x() && a1.x() >= mn.x() && a0.y() <= mx.y() && a1.y() >= mn.y() &&
                   a0.z() <= mx.z() && a1.z() >= mn.z();
        };
        for (auto& r : recs) {
            btRigidBody* b = r->body();
            if (!b || !r->inWorld || r->kinematic) continue;
            if (meets(b)) b->activate(true);
        }
        // Contact points against the old ground would hold bodies up: drop them, they are found anew.
        auto it = ground ? colRec.find(ground) : colRec.end();
        // ground may be null, not yet placed or without a shape; bodies are then woken and no
        // contact is dropped.
        const btCollisionObject* g = it != colRec.end() && it->second->obj ? it->second->obj.get() : nullptr;
        if (!g) return;
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const btCollisionObject* other = m->getBody0() == g ? m->getBody1() : m->getBody1() == g ? m->getBody0() : nullptr;
            if (other && meets(other)) m->clearManifold();
        }
    }
};

// ---- PhysicsWorld ------------------------------------------------------------------------------------

void installTerrainContactSmoothing() { gContactAddedCallback = terrainContactAdded; }

// Impl just keeps the reference while it is made and adds no objects, so the masks may be filled
// in afterwards.
PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>(*this)) {
    for (uint32_t& m : masks_) m = kAllLayers;
}

// Components may outlive the world. Clearing their link and slot here, before impl_ goes, leaves
// them marked as not registered.
PhysicsWorld::~PhysicsWorld() {
    for (Collider* c : impl_->colliders) {
        c->world = nullptr;
        c->worldSlot = -1;
    }
    for (Rigidbody* rb : impl_->bodies) {
        rb->world = nullptr;
        rb->worldSlot = -1;
    }
}

PhysicsWorld& PhysicsWorld::of(Engine& engine) {
    if (auto* w = engine.service<PhysicsWorld>()) return *w;
    return engine.addService(std::make_unique<PhysicsWorld>(engine));
}

// Unlike of, this does not make a world and gives null when there is none.
PhysicsWorld* PhysicsWorld::find(const Engine& engine) { return engine.service<PhysicsWorld>(); }

btDiscreteDynamicsWorld& PhysicsWorld::bullet() { return impl_->world; }

void PhysicsWorld::setGravity(const Vec3& g) {
    if (!finiteVec(g)) {
        Log::warning("Physics: gravity must be finite");
        return;
    }
    gravity_ = g;
    impl_->world.setGravity(bt::v(g));
    // Bullet passes a new gravity on to awake bodies only, so the sleeping ones get it here. All
    // are woken, since what held them at rest may no longer do so.
    for (auto& r : impl_->recs)
        if (btRigidBody* b = r->body()) {
            if (r->gravity) b->setGravity(bt::v(g));
            b->activate(true);
        }
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::warning("Physics: ignoreLayerCollision with layers " + std::to_string(a) + ", " + std::to_string(b) +
                     " outside 0..31");
        return;
    }
    // Both directions are written together, so comparing one of them shows whether anything
    // changed. Ignoring 8 and 21 clears bit 21 of mask 8 and bit 8 of mask 21.
    const uint32_t before = masks_[a];
    if (ignore) {
        masks_[a] &= ~(1u << b);
        masks_[b] &= ~(1u << a);
    } else {
        masks_[a] |= 1u << b;
        masks_[b] |= 1u << a;
    }
    if (masks_[a] != before) {
        // The records are reinserted at the next sync, once for any number of changes.
        impl_->refilterAll = true;
        impl_->structureDirty = true;
    }
}

bool PhysicsWorld::getIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return !((masks_[a] >> b) & 1u);
}

uint32_t PhysicsWorld::collisionMask(int layer) const { return (layer >= 0 && layer < 32) ? masks_[layer] : 0; }

void PhysicsWorld::ignoreCollision(Collider& a, Collider& b, bool ignore) {
    const PairKey k = Impl::key(&a, &b);
    // insert and erase both tell whether the set changed, so repeating a call does not reinsert
    // anything.
    const bool changed = ignore ? impl_->ignoredPairs.insert(k).second : impl_->ignoredPairs.erase(k) > 0;
    if (!changed) return;
    for (Collider* c : {&a, &b})
        if (auto it = impl_->colRec.find(c); it != impl_->colRec.end()) impl_->reinsert(*it->second);
}

// Counts trigger pairs along with solid ones.
int PhysicsWorld::contactPairCount() const { return static_cast<int>(impl_->pairs.size()); }

// ---- registration ----------------------------------------------------------------------------------

namespace {
// Bodies and colliders keep their index in the world's list, so removal is a swap with the last entry.
template <class T>
void slotAdd(std::vector<T*>& v, T& item) {
    item.worldSlot = static_cast<int>(v.size());
    v.push_back(&item);
}
template <class T>
void slotRemove(std::vector<T*>& v, T& item) {
    const int slot = item.worldSlot;
    v[slot] = v.back();
    v[slot]->worldSlot = slot;
    v.pop_back();
    // Must come last: when the item is itself the last entry, the swap above has just written its
    // old slot back.
    item.worldSlot = -1;
}
}  // namespace

// Just registers and queues. The collider gets its record at the next syncStructure, when its body
// and its trigger flag are looked at.
void PhysicsWorld::addCollider(Collider& c) {
    if (c.worldSlot >= 0) return;
    c.world = this;
    slotAdd(impl_->colliders, c);
    impl_->pending.push_back(&c);
    impl_->structureDirty = true;
}

void PhysicsWorld::removeCollider(Collider& c) {
    if (c.worldSlot < 0) return;
    // The slot is given up first. A second removal from within an exit callback then returns at
    // once, and ray and overlap queries made there leave the collider out.
    slotRemove(impl_->colliders, c);
    impl_->pending.erase(std::remove(impl_->pending.begin(), impl_->pending.end(), &c), impl_->pending.end());
    impl_->swept.erase(std::remove_if(impl_->swept.begin(), impl_->swept.end(),
                                      [&](const Impl::Swept& s) { return s.a == &c || s.b == &c; }),
                       impl_->swept.end());
    // End the contacts while the record still names the body, so that its object hears too.
    impl_->endPairsOf(c, c.alive());
    impl_->detach(c);
}

void PhysicsWorld::colliderChanged(Collider& c) {
    if (auto it = impl_->colRec.find(&c); it != impl_->colRec.end()) {
        // Without a record there is nothing to mark, as a new record starts out dirty.
        it->second->dirty = true;
        impl_->structureDirty = true;
    }
}

void PhysicsWorld::markBodyDirty(Rigidbody& rb) {
    if (auto it = impl_->bodyRec.find(&rb); it != impl_->bodyRec.end()) {
        it->second->dirty = true;
        impl_->structureDirty = true;
    }
}

int PhysicsWorld::bodyGeneration(const Rigidbody& rb) const {
    auto it = impl_->bodyRec.find(&rb);
    return it == impl_->bodyRec.end() ? -1 : it->second->generation;
}

void PhysicsWorld::addBody(Rigidbody& rb) {
    if (rb.worldSlot >= 0) return;
    rb.world = this;
    slotAdd(impl_->bodies, rb);
    Rec* r = impl_->newRec(Rec::Body);
    r->rb = &rb;
    impl_->bodyRec[&rb] = r;
    // Colliders below it that are already in the world now belong to it.
    for (Collider* c : rb.getComponentsInChildren<Collider>(true))
        if (c->worldSlot >= 0 && c->world == this) impl_->pending.push_back(c);
    impl_->structureDirty = true;
}

void PhysicsWorld::removeBody(Rigidbody& rb) {
    if (rb.worldSlot < 0) return;
    // Comes before the rest because findBody judges a body by its slot: the colliders queued below
    // must no longer find this one.
    slotRemove(impl_->bodies, rb);
    auto it = impl_->bodyRec.find(&rb);
    if (it == impl_->bodyRec.end()) return;
    Rec* r = it->second;
    // Joints hold the raw btRigidBody, so they let go before deleteRec frees it.
    for (Joint* j : impl_->joints) j->bodyRemoved(rb);
    // The colliders stay in the world. At the next sync they join a body further up or become
    // static.
    for (Collider* c : r->members) impl_->pending.push_back(c);
    for (auto& other : impl_->recs)
        if (other->kind == Rec::Trigger && other->rb == &rb) {
            other->rb = nullptr;  // until it is placed again, it rides on nothing
            for (Collider* c : other->members) impl_->pending.push_back(c);
        }
    for (Collider* c : r->members) impl_->colRec.erase(c);
    r->members.clear();
    impl_->deleteRec(r);
    impl_->structureDirty = true;
}

void PhysicsWorld::addWheel(WheelCollider& w) {
    if (std::find(impl_->wheels.begin(), impl_->wheels.end(), &w) == impl_->wheels.end()) impl_->wheels.push_back(&w);
}
void PhysicsWorld::removeWheel(WheelCollider& w) {
    impl_->wheels.erase(std::remove(impl_->wheels.begin(), impl_->wheels.end(), &w), impl_->wheels.end());
}
void PhysicsWorld::addJoint(Joint& j) {
    if (std::find(impl_->joints.begin(), impl_->joints.end(), &j) == impl_->joints.end()) impl_->joints.push_back(&j);
}
void PhysicsWorld::removeJoint(Joint& j) {
    // The constraint goes while the joint still knows its bodies, so both are woken.
    j.releaseConstraint();
    impl_->joints.erase(std::remove(impl_->joints.begin(), impl_->joints.end(), &j), impl_->joints.end());
}

void PhysicsWorld::syncStructure() { impl_->syncStructure(); }

// Between a body's removal or a collider's arrival and the next sync there is no record, and the
// hierarchy gives the answer instead.
Rigidbody* PhysicsWorld::bodyOf(const Collider& c) const {
    auto it = impl_->colRec.find(&c);
    if (it != impl_->colRec.end()) return it->second->rb;
    return impl_->findBody(c);
}

btRigidBody* PhysicsWorld::bulletBody(const Rigidbody& rb) {
    if (rb.worldSlot < 0) return nullptr;
    // A new body has no Bullet object before its first build, so pending changes are applied
    // first.
    impl_->syncStructure();
    auto it = impl_->bodyRec.find(&rb);
    if (it == impl_->bodyRec.end()) return nullptr;
    return it->second->body();
}

void PhysicsWorld::wakeBodiesIn(const Bounds& box, const Collider* ground) { impl_->wakeBodiesIn(box, ground); }

// ---- stepping ---------------------------------------------------------------------------------------

namespace {
constexpr int kTyreRounds = 4;
}

void PhysicsWorld::fixedStep(float dt) {
    // Written as a negation so that a NaN is turned away along with zero and negative steps.
    if (!(dt > 0)) return;
    Impl& m = *impl_;
    m.syncScene(dt);
    // Joints follow syncScene, because they need built bodies at their present poses to make their
    // frames.
    for (size_t i = 0; i < m.joints.size(); ++i) m.joints[i]->physicsSync();
    for (size_t i = 0; i < m.wheels.size(); ++i) m.wheels[i]->physicsStep(dt);
    // Tyres of one body share its load: a few rounds let each answer the others, so that the
    // result does not depend on the order of the wheels.
    for (int round = 0; round < kTyreRounds; ++round)
        for (size_t i = 0; i < m.wheels.size(); ++i) m.wheels[i]->solveTyre();
    for (size_t i = 0; i < m.wheels.size(); ++i) m.wheels[i]->finishTyre();
    for (auto& r : m.recs)
        if (btRigidBody* b = r->body()) {
            // Taken after joints and wheels and right before the solver, so that collision reports
            // can give the speed of impact.
            r->preV = b->getLinearVelocity();
            r->preW = b->getAngularVelocity();
            r->preCom = b->getCenterOfMassPosition();
        }
    // With zero substeps Bullet takes a single step of exactly dt, with no leftover time and no
    // interpolation. Bodies, contacts and events thus all belong to this one step.
    m.world.stepSimulation(dt, 0, dt);
    // Poses are written before wheels and events, so callbacks see the objects where this step
    // left them.
    m.writeBack();
    for (size_t i = 0; i < m.wheels.size(); ++i) m.wheels[i]->afterStep(dt);
    m.collectContacts();
    ++steps_;
    m.dispatchStep();
}

// ---- queries ----------------------------------------------------------------------------------------

namespace {
// Works in two modes. For the nearest hit, hits holds one entry and the ray is shortened with each
// nearer hit; with all set, each accepted hit is kept and the ray stays at full length.
struct RayCB : btCollisionWorld::RayResultCallback {
    PhysicsWorld::Impl* w = nullptr;
    uint32_t mask = 0;
    bool triggers = false;
    bool all = false;
    const Rec* exclude = nullptr;
    std::vector<std::pair<float, RaycastHit>> hits;
    btVector3 from, to;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        Rec* r = PhysicsWorld::Impl::recOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!r || r == exclude) return false;
        if (r->kind == Rec::Trigger && !triggers) return false;
        // A coarse test: a compound passes if one of its colliders is on a wanted layer.
        // addSingleResult then tests the collider that was hit.
        return (r->layerBits & mask) != 0;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& rr, bool normalInWorldSpace) override {
        Rec* r = PhysicsWorld::Impl::recOf(rr.m_collisionObject);
        if (!r) return m_closestHitFraction;
        Collider* c = r->colliderAt(rr.m_localShapeInfo ? rr.m_localShapeInfo->m_triangleIndex : 0);
        // A removed collider's shape can still be in the compound until the rebuild; such hits are
        // passed over.
        if (!c || c->worldSlot < 0 || !((mask >> c->gameObject().layer()) & 1u)) return m_closestHitFraction;
        if (c->isTrigger && !triggers) return m_closestHitFraction;
        if (!all && rr.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        RaycastHit h;
        const btVector3 n = normalInWorldSpace ? rr.m_hitNormalLocal
                                               : rr.m_collisionObject->getWorldTransform().getBasis() * rr.m_hitNormalLocal;
        h.normal = safeNormalize(bt::v(n));
        const btVector3 p = from.lerp(to, rr.m_hitFraction);
        h.point = bt::v(p);
        h.collider = c;
        h.rigidbody = r->kind == Rec::Body ? r->rb : nullptr;
        h.transform = h.rigidbody ? &h.rigidbody->transform() : &c->transform();
        if (all) {
            hits.emplace_back(rr.m_hitFraction, h);
            // Returning the unchanged fraction tells Bullet to go on looking along the whole ray.
            return m_closestHitFraction;
        }
        hits.clear();
        hits.emplace_back(rr.m_hitFraction, h);
        m_closestHitFraction = rr.m_hitFraction;
        m_collisionObject = rr.m_collisionObject;
        return rr.m_hitFraction;
    }
};

void finishHit(RaycastHit& h, float fraction, float dist, const Vec3& dir) {
    h.distance = fraction * dist;
    // Keeps the normal facing the start of the ray, also when a surface is hit from behind.
    if (glm::dot(h.normal, dir) > 0) h.normal = -h.normal;
    if (auto* tc = dynamic_cast<TerrainCollider*>(h.collider))
        if (Terrain* t = tc->terrain()) {
            const Vec3 rel = h.point - t->getPosition();
            const Vec3 s = t->terrainData()->size();
            // For terrain that starts at x = 100 and is 200 wide, a hit at x = 150 gives 0.25.
            h.textureCoord = {rel.x / s.x, rel.z / s.z};
        }
}
}  // namespace

std::optional<RaycastHit> PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                uint32_t layerMask, bool queryTriggers) {
    return raycastIgnoring(origin, direction, maxDistance, layerMask, nullptr, queryTriggers);
}

std::optional<RaycastHit> PhysicsWorld::raycastIgnoring(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                        uint32_t layerMask, const Rigidbody* ignore,
                                                        bool queryTriggers) {
    const float len = glm::length(direction);
    // The negated comparisons turn away NaN too. A direction without length or a distance that is
    // not positive is simply no hit.
    if (!(len > 1e-8f) || !finiteVec(origin) || !finiteVec(direction) || !(maxDistance > 0)) return std::nullopt;
    impl_->syncStructure();
    const Vec3 dir = direction / len;
    // Makes an endless ray usable: an infinite distance would put the end point at infinity.
    const float dist = std::min(maxDistance, 1e6f);
    RayCB cb;
    cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    cb.w = impl_.get();
    cb.mask = layerMask;
    cb.triggers = queryTriggers;
    // Leaves out the body's solid shape. Triggers that ride on it have records of their own and
    // can still be hit.
    if (ignore)
        if (auto it = impl_->bodyRec.find(ignore); it != impl_->bodyRec.end()) cb.exclude = it->second;
    cb.from = bt::v(origin);
    cb.to = bt::v(origin + dir * dist);
    impl_->world.rayTest(cb.from, cb.to, cb);
    if (cb.hits.empty()) return std::nullopt;
    RaycastHit h = cb.hits[0].second;
    finishHit(h, cb.hits[0].first, dist, dir);
    return h;
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 uint32_t layerMask, bool queryTriggers) {
    std::vector<RaycastHit> out;
    const float len = glm::length(direction);
    if (!(len > 1e-8f) || !finiteVec(origin) || !finiteVec(direction) || !(maxDistance > 0)) return out;
    impl_->syncStructure();
    const Vec3 dir = direction / len;
    const float dist = std::min(maxDistance, 1e6f);
    RayCB cb;
    cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    cb.w = impl_.get();
    cb.mask = layerMask;
    cb.triggers = queryTriggers;
    cb.all = true;
    cb.from = bt::v(origin);
    cb.to = bt::v(origin + dir * dist);
    impl_->world.rayTest(cb.from, cb.to, cb);
    // Bullet reports hits in no useful order. Sorting gives the caller nearest first and lets the
    // loop below keep the nearest hit of each collider.
    std::sort(cb.hits.begin(), cb.hits.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::unordered_set<const Collider*> seen;
    for (auto& [f, h] : cb.hits) {
        if (!seen.insert(h.collider).second) continue;  // one hit per collider, the nearest
        finishHit(h, f, dist, dir);
        out.push_back(h);
    }
    return out;
}

std::optional<RaycastHit> PhysicsWorld::sphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                                   float maxDistance, uint32_t layerMask, bool queryTriggers) {
    const float len = glm::length(direction);
    if (!(len > 1e-8f) || !finiteVec(origin) || !finiteVec(direction) || !(maxDistance > 0) || !(radius > 0))
        return std::nullopt;
    impl_->syncStructure();
    const Vec3 dir = direction / len;
    const float dist = std::min(maxDistance, 1e6f);
    struct CB : btCollisionWorld::ConvexResultCallback {
        uint32_t mask;
        bool triggers;
        std::optional<RaycastHit> hit;
        float fraction = 1;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            Rec* r = PhysicsWorld::Impl::recOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
            if (!r || (r->kind == Rec::Trigger && !triggers)) return false;
            return (r->layerBits & mask) != 0;
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& res, bool normalInWorldSpace) override {
            Rec* r = PhysicsWorld::Impl::recOf(res.m_hitCollisionObject);
            if (!r) return m_closestHitFraction;
            Collider* c = r->colliderAt(res.m_localShapeInfo ? res.m_localShapeInfo->m_triangleIndex : 0);
            if (!c || !((mask >> c->gameObject().layer()) & 1u) || res.m_hitFraction >= m_closestHitFraction)
                return m_closestHitFraction;
            RaycastHit h;
            const btVector3 n = normalInWorldSpace ? res.m_hitNormalLocal
                                                   : res.m_hitCollisionObject->getWorldTransform().getBasis() * res.m_hitNormalLocal;
            h.normal = safeNormalize(bt::v(n));
            // Despite its name this point is in world space for convex sweeps.
            h.point = bt::v(res.m_hitPointLocal);
            h.collider = c;
            h.rigidbody = r->kind == Rec::Body ? r->rb : nullptr;
            h.transform = h.rigidbody ? &h.rigidbody->transform() : &c->transform();
            hit = h;
            fraction = res.m_hitFraction;
            m_closestHitFraction = res.m_hitFraction;
            return res.m_hitFraction;
        }
    } cb;
    cb.mask = layerMask;
    cb.triggers = queryTriggers;
    btSphereShape sphere(radius);
    impl_->world.convexSweepTest(&sphere, bt::t(origin, Quat(1, 0, 0, 0)), bt::t(origin + dir * dist, Quat(1, 0, 0, 0)), cb);
    if (!cb.hit) return std::nullopt;
    // This is how far the centre travels, not the distance to the point: a sphere of radius 0.5
    // dropped from height 5 onto ground at 0 gives 4.5.
    cb.hit->distance = cb.fraction * dist;
    if (glm::dot(cb.hit->normal, dir) > 0) cb.hit->normal = -cb.hit->normal;
    return cb.hit;
}

namespace {
std::vector<Collider*> overlap(PhysicsWorld::Impl& m, btCollisionShape& shape, const btTransform& pose, uint32_t mask,
                               bool triggers) {
    m.syncStructure();
    // The probe lives on the stack and is not added to the world; contactTest compares it with
    // what is there and leaves the simulation alone.
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(pose);
    struct CB : btCollisionWorld::ContactResultCallback {
        uint32_t mask;
        bool triggers;
        const btCollisionObject* probe;
        std::vector<Collider*> found;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            Rec* r = PhysicsWorld::Impl::recOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
            if (!r || (r->kind == Rec::Trigger && !triggers)) return false;
            return (r->layerBits & mask) != 0;
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                                 const btCollisionObjectWrapper* w1, int, int i1) override {
            // A positive distance means near but not touching. The return value carries no meaning
            // here, hence the zeros.
            if (cp.getDistance() > 0) return 0;
            // Bullet may name the probe first or second, so the other side has to be picked out
            // along with its child index.
            const bool firstIsProbe = w0->getCollisionObject() == probe;
            const btCollisionObjectWrapper* w = firstIsProbe ? w1 : w0;
            const int index = firstIsProbe ? i1 : i0;
            Rec* r = PhysicsWorld::Impl::recOf(w->getCollisionObject());
            if (!r) return 0;
            Collider* c = static_cast<Collider*>(w->getCollisionShape()->getUserPointer());
            // The shape's user pointer is used only if it names a child of this very record;
            // otherwise the child index decides.
            if (!c || std::find(r->children.begin(), r->children.end(), c) == r->children.end())
                c = r->colliderAt(r->compoundUsed ? index : 0);
            if (!c || c->worldSlot < 0 || !((mask >> c->gameObject().layer()) & 1u)) return 0;
            if (c->isTrigger && !triggers) return 0;
            // A collider can report several contact points but is listed once.
            if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
            return 0;
        }
    } cb;
    cb.mask = mask;
    cb.triggers = triggers;
    cb.probe = &probe;
    m.world.contactTest(&probe, cb);
    return cb.found;
}
}  // namespace

std::vector<Collider*> PhysicsWorld::overlapSphere(const Vec3& center, float radius, uint32_t layerMask,
                                                   std::optional<bool> queryTriggers) {
    if (!finiteVec(center) || !(radius > 0) || !std::isfinite(radius)) return {};
    btSphereShape s(radius);
    // A caller that gives no choice about triggers gets the world's own setting.
    return overlap(*impl_, s, bt::t(center, Quat(1, 0, 0, 0)), layerMask, queryTriggers.value_or(queriesHitTriggers));
}

std::vector<Collider*> PhysicsWorld::overlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                                                uint32_t layerMask, std::optional<bool> queryTriggers) {
    if (!finiteVec(center) || !finiteVec(halfExtents)) return {};
    // Negative extents are taken as positive and zero ones become 0.0001, so a flat box still has
    // some thickness.
    btBoxShape s(bt::v(glm::max(glm::abs(halfExtents), Vec3(1e-4f))));
    s.setMargin(0);
    return overlap(*impl_, s, bt::t(center, rotation), layerMask, queryTriggers.value_or(queriesHitTriggers));
}

// ---- Physics / settings ----------------------------------------------------------------------------

PhysicsWorld& Physics::world() { return PhysicsWorld::of(Engine::current()); }

void PhysicsSettings::apply() {
    PhysicsWorld& w = PhysicsWorld::of(gameObject().engine());
    w.setGravity(gravity);
    w.queriesHitTriggers = queriesHitTriggers;
    // Starts from a matrix in which all layers collide, so pairs set earlier by other code are
    // undone. The many calls are cheap, since the records are refiltered once at the next sync.
    for (int a = 0; a < 32; ++a)
        for (int b = 0; b < 32; ++b) w.ignoreLayerCollision(a, b, false);
    if (ignoreLayerPairs.size() % 2)
        Log::warning("PhysicsSettings: ignoreLayerPairs has an odd count; the last value is ignored");
    // The bound i + 1 leaves a last single value unread. The list 8, 21, 12, 12 gives the pairs
    // (8, 21) and (12, 12).
    for (size_t i = 0; i + 1 < ignoreLayerPairs.size(); i += 2)
        w.ignoreLayerCollision(ignoreLayerPairs[i], ignoreLayerPairs[i + 1], true);
}

void PhysicsSettings::visit(FieldVisitor& v) {
    Behaviour::visit(v);
    v("gravity", gravity);
    v("ignoreLayerPairs", ignoreLayerPairs);
    v("queriesHitTriggers", queriesHitTriggers);
}

GW_REGISTER_COMPONENT(PhysicsSettings);

}  // namespace gw
