#pragma once
// Colliders, and the plain types of contacts and queries. A collider on an object with a Rigidbody,
// or below one (nearest Rigidbody up the hierarchy), is part of that body's compound shape; a
// collider with no Rigidbody above it is static. Trigger colliders report overlaps and never push.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/game_object.h"

class btCollisionShape;

namespace gw {

class Rigidbody;
class PhysicsWorld;
class Terrain;
class TerrainData;

// An axis-aligned box in world space.
struct Bounds {
    Vec3 min{0}, max{0};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
    Vec3 extents() const { return (max - min) * 0.5f; }
    bool contains(const Vec3& p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
    }
    bool intersects(const Bounds& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y && min.z <= o.max.z &&
               max.z >= o.min.z;
    }
    void encapsulate(const Vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
};

struct ContactPoint {
    Vec3 point{0};
    // Points away from the other collider, towards the receiver of the event.
    Vec3 normal{0, 1, 0};
    float separation = 0;  // negative while penetrating
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What a collision event tells the receiving side about the other side. Pointers are valid for the
// duration of the callback only.
struct Collision {
    Collider* collider = nullptr;        // the other collider
    GameObject* gameObject = nullptr;    // the other collider's object
    Rigidbody* rigidbody = nullptr;      // the other body (nullptr for a static collider)
    Transform* transform = nullptr;      // the other collider's transform
    int layer = 0;                       // the other collider's object layer
    std::vector<ContactPoint> contacts;
    // Velocity of the other side at the contact minus that of the receiver.
    Vec3 relativeVelocity{0};
    float otherMass = 0;                 // 0 for static or kinematic
    // Total impulse of the solver on this pair in the step (magnitude along the normals).
    float impulse = 0;
};

struct RaycastHit {
    Vec3 point{0};
    Vec3 normal{0, 1, 0};
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Transform* transform = nullptr;  // the rigidbody's transform, else the collider's
    // For terrain hits: the fractional position across the terrain (0..1 in X and Z).
    Vec2 textureCoord{0};
};

class Collider : public Behaviour {
public:
    bool isTrigger = false;
    float friction = 0.6f;
    float bounciness = 0.f;

    ~Collider() override;

    // World-space bounding box (an empty box at the object's position when the shape is degenerate).
    Bounds bounds() const;
    // The body this collider is part of, or nullptr for a static collider.
    Rigidbody* attachedRigidbody() const;
    // Ray against this collider alone (whether or not it is enabled or a trigger).
    std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance) const;
    template <class RayT>
    std::optional<RaycastHit> raycast(const RayT& ray, float maxDistance) const {
        return raycast(ray.origin, ray.direction, maxDistance);
    }
    bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance) const;
    // Point on or in the collider nearest to p (p itself when inside): exact for boxes and spheres,
    // the nearest point of the bounds for other shapes.
    Vec3 closestPoint(const Vec3& p) const;

    void onEnable() override;
    void onDisable() override;
    void visit(FieldVisitor& v) override;

    // ---- engine internals
    // The Bullet shape at the collider's present size and scale, rebuilt when they change. The shape
    // is centred on the collider's object; centreOffset() is its offset in that object's frame.
    const std::shared_ptr<btCollisionShape>& shape() const;
    // True when the shape must be built anew (parameters or scale changed since the last build).
    bool shapeStale() const;
    virtual Vec3 centreOffset() const { return Vec3(0); }
    // The pose of the shape in world space (object pose with the scaled centre offset).
    void shapePose(Vec3& pos, Quat& rot) const;
    virtual bool convex() const { return true; }
    int worldSlot = -1;  // index of this collider's entry in its world
    PhysicsWorld* world = nullptr;

protected:
    // Builds the shape for the given absolute scale; nullptr when degenerate.
    virtual std::shared_ptr<btCollisionShape> buildShape(const Vec3& scale) const = 0;
    // Numbers whose change means the shape must be rebuilt.
    virtual void signature(std::vector<float>& out) const = 0;

private:
    mutable std::shared_ptr<btCollisionShape> shape_;
    mutable std::vector<float> builtSig_;
    mutable std::vector<float> sigScratch_;
    mutable uint64_t builtVersion_ = ~0ull;
    mutable bool built_ = false;
    mutable uint64_t shapeBuilds_ = 0;  // counts rebuilds: a new shape may reuse an old address
    mutable Bounds bounds_;
    mutable uint64_t boundsVersion_ = 0, boundsBuild_ = 0;
    mutable bool boundsValid_ = false;
    void currentSignature() const;
};

class BoxCollider : public Collider {
public:
    Vec3 center{0};
    Vec3 size{1};
    Vec3 centreOffset() const override { return center; }
    void visit(FieldVisitor& v) override;

protected:
    std::shared_ptr<btCollisionShape> buildShape(const Vec3& scale) const override;
    void signature(std::vector<float>& out) const override;
};

class SphereCollider : public Collider {
public:
    Vec3 center{0};
    float radius = 0.5f;
    Vec3 centreOffset() const override { return center; }
    void visit(FieldVisitor& v) override;

protected:
    std::shared_ptr<btCollisionShape> buildShape(const Vec3& scale) const override;
    void signature(std::vector<float>& out) const override;
};

class CapsuleCollider : public Collider {
public:
    Vec3 center{0};
    float radius = 0.5f;
    float height = 2.f;  // end to end, including both caps
    int direction = 1;   // axis: 0 X, 1 Y, 2 Z
    Vec3 centreOffset() const override { return center; }
    void visit(FieldVisitor& v) override;

protected:
    std::shared_ptr<btCollisionShape> buildShape(const Vec3& scale) const override;
    void signature(std::vector<float>& out) const override;
};

// Triangles in the object's frame: `vertices` with `indices` (three per triangle), or a primitive
// `mesh` name when vertices is empty: "cube" (1 x 1 x 1), "plane" (10 x 10 in XZ), "quad" (1 x 1 in
// XY). Meshes on a non-kinematic body, and any with `convexHull` set, collide as their convex hull.
class MeshCollider : public Collider {
public:
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    std::string mesh;
    bool convexHull = false;
    bool convex() const override;
    void visit(FieldVisitor& v) override;
    // Changes of vertices/indices are not watched (they can be large): call after editing them.
    void meshChanged() { ++meshVersion_; }

protected:
    std::shared_ptr<btCollisionShape> buildShape(const Vec3& scale) const override;
    void signature(std::vector<float>& out) const override;

private:
    int meshVersion_ = 0;
};

// The heightfield of the Terrain on the same object. It reads the terrain's heights in place, so
// every heights write is felt at once; bodies over a changed region are woken.
class TerrainCollider : public Collider {
public:
    ~TerrainCollider() override;
    Terrain* terrain() const;
    Vec3 centreOffset() const override;
    bool convex() const override { return false; }
    void onEnable() override;
    void onDisable() override;

protected:
    std::shared_ptr<btCollisionShape> buildShape(const Vec3& scale) const override;
    void signature(std::vector<float>& out) const override;

private:
    void listen();
    void unlisten();
    std::shared_ptr<TerrainData> listened_;
    int listenerId_ = 0;
};

}  // namespace gw
