#pragma once
// The physics world of one Engine, on Bullet. Created on first use (PhysicsWorld::of). In each
// physics step, after the behaviours' fixedUpdate hooks, it takes in transforms that game code moved,
// runs the wheel colliders, steps Bullet once at the fixed step, writes the bodies' poses back to
// their transforms and dispatches trigger and collision enter/stay/exit events.
//
// Events go to every Behaviour on the collider's object and, when different, on its rigidbody's
// object; like in most engines they reach behaviours that are disabled too (so a script can enable
// itself from a trigger), but never ones on inactive or destroyed objects. A collider that is
// disabled, deactivated or destroyed ends its contacts at once with exit events.
//
// Collisions happen between a non-kinematic body and anything solid; trigger events between a trigger
// and any collider when one of the two has a Rigidbody (kinematic ones included).

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/physics/collider.h"

class btDiscreteDynamicsWorld;
class btRigidBody;

namespace gw {

class Rigidbody;
class WheelCollider;
class Joint;

inline constexpr uint32_t kAllLayers = 0xffffffffu;
inline constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);  // all but layer 2 ("Ignore Raycast")

// Physics settings from content; applied when enabled and again whenever `apply()` is called.
class PhysicsSettings : public Behaviour {
public:
    Vec3 gravity{0, -9.81f, 0};
    // Pairs of layers that do not collide: [a0, b0, a1, b1, ...].
    std::vector<int> ignoreLayerPairs;
    // Whether queries that do not say otherwise see triggers (overlapSphere).
    bool queriesHitTriggers = true;
    void apply();
    void onEnable() override { apply(); }
    void visit(FieldVisitor& v) override;
};

class PhysicsWorld final : public EngineService {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;

    // The world of `engine`, created on first use.
    static PhysicsWorld& of(Engine& engine);
    static PhysicsWorld* find(const Engine& engine);

    // ---- settings
    Vec3 gravity() const { return gravity_; }
    void setGravity(const Vec3& g);
    void ignoreLayerCollision(int a, int b, bool ignore = true);
    bool getIgnoreLayerCollision(int a, int b) const;
    // Layers that `layer` collides with, as a bit mask.
    uint32_t collisionMask(int layer) const;
    void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
    bool queriesHitTriggers = true;

    // ---- queries (they see the world as of the last step, plus objects added since)
    std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance = 1e30f,
                                      uint32_t layerMask = kDefaultRaycastLayers, bool queryTriggers = false);
    std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance = 1e30f,
                                       uint32_t layerMask = kDefaultRaycastLayers, bool queryTriggers = false);
    // Closest hit of a sphere moved along a ray.
    std::optional<RaycastHit> sphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                         float maxDistance = 1e30f, uint32_t layerMask = kDefaultRaycastLayers,
                                         bool queryTriggers = false);
    std::vector<Collider*> overlapSphere(const Vec3& center, float radius, uint32_t layerMask = kAllLayers,
                                         std::optional<bool> queryTriggers = std::nullopt);
    std::vector<Collider*> overlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation = Quat(1, 0, 0, 0),
                                      uint32_t layerMask = kAllLayers, std::optional<bool> queryTriggers = std::nullopt);

    // ---- stepping
    void fixedStep(float dt) override;
    int stepCount() const { return steps_; }
    // Pairs of colliders in contact or overlapping after the last step.
    int contactPairCount() const;

    // ---- engine internals (called by the components)
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void colliderChanged(Collider& c);
    void markBodyDirty(Rigidbody& rb);
    // Increases whenever the body's Bullet frame is rebuilt (joints re-anchor then).
    int bodyGeneration(const Rigidbody& rb) const;
    // Closest hit along a ray that ignores one body's own colliders (wheel casts), and triggers unless asked.
    std::optional<RaycastHit> raycastIgnoring(const Vec3& origin, const Vec3& direction, float maxDistance,
                                              uint32_t layerMask, const Rigidbody* ignore,
                                              bool queryTriggers = false);
    void addBody(Rigidbody& rb);
    void removeBody(Rigidbody& rb);
    void addWheel(WheelCollider& w);
    void removeWheel(WheelCollider& w);
    void addJoint(Joint& j);
    void removeJoint(Joint& j);
    // Builds what was added or changed since the last step (queries and body calls do this first).
    void syncStructure();
    Rigidbody* bodyOf(const Collider& c) const;
    // The Bullet body of a rigidbody (built on demand); nullptr when it is not in the world.
    btRigidBody* bulletBody(const Rigidbody& rb);
    // Wakes every body whose bounds meet the box and drops their cached contacts with `ground`.
    void wakeBodiesIn(const Bounds& box, const Collider* ground = nullptr);
    btDiscreteDynamicsWorld& bullet();
    Engine& engine() const { return engine_; }

    struct Impl;

private:
    Engine& engine_;
    std::unique_ptr<Impl> impl_;
    Vec3 gravity_{0, -9.81f, 0};
    uint32_t masks_[32];
    int steps_ = 0;
};

// Sets Bullet's global contact-added callback to the one that takes the face normal for contacts
// against heightfields (objects flagged CF_CUSTOM_MATERIAL_CALLBACK). Every PhysicsWorld does this;
// exposed so that plain Bullet worlds (the benchmark's) can simulate the same motion.
void installTerrainContactSmoothing();

// The physics of the current engine.
class Physics {
public:
    static PhysicsWorld& world();
    static Vec3 gravity() { return world().gravity(); }
    static void setGravity(const Vec3& g) { world().setGravity(g); }

    static std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance = 1e30f,
                                             uint32_t layerMask = kDefaultRaycastLayers, bool queryTriggers = false) {
        return world().raycast(origin, direction, maxDistance, layerMask, queryTriggers);
    }
    static bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = 1e30f,
                        uint32_t layerMask = kDefaultRaycastLayers, bool queryTriggers = false) {
        auto h = world().raycast(origin, direction, maxDistance, layerMask, queryTriggers);
        if (h) hit = *h;
        return h.has_value();
    }
    template <class RayT>
    static std::optional<RaycastHit> raycast(const RayT& ray, float maxDistance = 1e30f,
                                             uint32_t layerMask = kDefaultRaycastLayers, bool queryTriggers = false) {
        return world().raycast(ray.origin, ray.direction, maxDistance, layerMask, queryTriggers);
    }
    static bool linecast(const Vec3& from, const Vec3& to, RaycastHit* hit = nullptr,
                         uint32_t layerMask = kDefaultRaycastLayers) {
        auto h = world().raycast(from, to - from, glm::length(to - from), layerMask, false);
        if (h && hit) *hit = *h;
        return h.has_value();
    }
    static std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance = 1e30f,
                                              uint32_t layerMask = kDefaultRaycastLayers, bool queryTriggers = false) {
        return world().raycastAll(origin, direction, maxDistance, layerMask, queryTriggers);
    }
    static std::optional<RaycastHit> sphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                                float maxDistance = 1e30f,
                                                uint32_t layerMask = kDefaultRaycastLayers) {
        return world().sphereCast(origin, radius, direction, maxDistance, layerMask);
    }
    static std::vector<Collider*> overlapSphere(const Vec3& center, float radius, uint32_t layerMask = kAllLayers,
                                                std::optional<bool> queryTriggers = std::nullopt) {
        return world().overlapSphere(center, radius, layerMask, queryTriggers);
    }
    static void ignoreLayerCollision(int a, int b, bool ignore = true) { world().ignoreLayerCollision(a, b, ignore); }
    static bool getIgnoreLayerCollision(int a, int b) { return world().getIgnoreLayerCollision(a, b); }
    static void ignoreCollision(Collider& a, Collider& b, bool ignore = true) { world().ignoreCollision(a, b, ignore); }
};

}  // namespace gw
