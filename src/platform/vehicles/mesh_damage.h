#pragma once
// Dents in a vehicle's body meshes. On a collision, the vertices of the named meshes within
// `deformRadius` of each contact move inward (along the contact normal), deeper the harder the hit and
// the softer the body, never further than `maxVertexMovement` from where they were built. Repair puts
// them back; a full repair restores the original vertices and normals exactly.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/game_object.h"

namespace gw {

class MeshFilter;

class MeshDamage : public Behaviour {
public:
    // Paths below this object ("Body", "Cab/Door"; "." for this object) of the objects whose meshes
    // dent. Empty: every mesh on this object and below.
    std::vector<std::string> meshNames;
    float hardness = 1.f;            // a dent's depth is divided by this (harder bodies dent less)
    float deformRadius = 0.2f;       // vertices this close to the contact move (world units)
    float maxVertexMovement = 0.2f;  // furthest a vertex ever moves from its original place
    float dentPerSpeed = 0.02f;      // depth per m/s of impact speed along the contact normal
    float minImpactSpeed = 1.f;      // gentler contacts leave no mark
    bool recalculateNormals = true;

    void visit(FieldVisitor& v) override;
    void onCollisionEnter(const Collision& collision) override;

    // Dents every damageable mesh around a world point towards `inward` (into the body) by `depth`
    // at the point, falling off to nothing at deformRadius; returns the number of vertices moved.
    int dent(const Vec3& worldPoint, const Vec3& inward, float depth);
    // strength 100 restores the meshes exactly; less moves each vertex that share of the way back.
    void repair(float strength = 100.f);
    bool damaged() const;
    // Largest distance of any vertex from its original place, in world units.
    float maxDisplacement() const;
    // The meshes this component dents (resolved from meshNames on first use).
    std::vector<MeshFilter*> targets();

private:
    struct Target {
        Ref<MeshFilter> filter;
        std::vector<Vec3> originalVertices;
        std::vector<Vec3> originalNormals;
        bool touched = false;
    };
    void resolve();
    bool resolved_ = false;
    std::vector<Target> targets_;
};

}  // namespace gw
