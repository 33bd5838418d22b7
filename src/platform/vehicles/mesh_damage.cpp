/*
 * Pushes mesh vertices inward around a contact and can move them back. A collision is turned into
 * dent calls, one per contact that hits hard enough. The first dent on a mesh stores its vertices
 * and normals as the baseline, and later dents, repairs and displacement checks all measure
 * against that baseline. Radius, depth and movement limit are applied in world space, so positions
 * go through the object's matrix and back. Target meshes are looked up once, on the first dent or
 * the first call to targets().
 */
#include "platform/vehicles/mesh_damage.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/log.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"

namespace gw {

GW_REGISTER_COMPONENT(MeshDamage);

void MeshDamage::visit(FieldVisitor& v) {
    Behaviour::visit(v);
    v("meshNames", meshNames);
    v("hardness", hardness);
    v("deformRadius", deformRadius);
    v("maxVertexMovement", maxVertexMovement);
    v("dentPerSpeed", dentPerSpeed);
    v("minImpactSpeed", minImpactSpeed);
    v("recalculateNormals", recalculateNormals);
}

// The flag is set before the lookup, so a wrong path is logged once and not on every hit. It also
// means that changes to meshNames after the first use have no effect.
void MeshDamage::resolve() {
    if (resolved_) return;
    resolved_ = true;
    std::vector<MeshFilter*> found;
    if (meshNames.empty()) {
        found = getComponentsInChildren<MeshFilter>(true);
    } else {
        for (const std::string& path : meshNames) {
            Transform* t = (path.empty() || path == ".") ? &transform() : transform().find(path);
            MeshFilter* f = t ? t->gameObject().getComponent<MeshFilter>() : nullptr;
            if (!f) {
                Log::warning("MeshDamage on " + name() + ": no mesh at \"" + path + "\"");
                continue;
            }
            found.push_back(f);
        }
    }
    for (MeshFilter* f : found) {
        // Two paths can name one object, such as an empty path and ".". A mesh listed twice would
        // be dented twice by the same contact.
        if (std::any_of(targets_.begin(), targets_.end(), [&](const Target& t) { return t.filter.get() == f; }))
            continue;
        Target t;
        t.filter = f;
        targets_.push_back(std::move(t));
    }
}

std::vector<MeshFilter*> MeshDamage::targets() {
    resolve();
    std::vector<MeshFilter*> out;
    for (Target& t : targets_)
        if (MeshFilter* f = t.filter.get()) out.push_back(f);
    return out;
}

void MeshDamage::onCollisionEnter(const Collision& collision) {
    if (!enabled()) return;  // events reach disabled behaviours too
    for (const ContactPoint& c : collision.contacts) {
        Vec3 inward = safeNormalize(c.normal);
        // A unit vector has squared length 1, so a value under 0.5 means the normal had no usable
        // direction.
        if (glm::dot(inward, inward) < 0.5f) continue;
        // Only the speed along the normal counts, so a long scrape with little approach speed
        // leaves no mark. The absolute value makes the sign convention of relativeVelocity
        // irrelevant.
        float speed = std::fabs(glm::dot(collision.relativeVelocity, inward));
        // Written as a negated comparison so that a NaN speed is rejected too.
        if (!(speed >= minImpactSpeed)) continue;
        // With the defaults, a 5 m/s hit gives 5 * 0.02 = 0.1 world units at the contact.
        dent(c.point, inward, speed * dentPerSpeed);
    }
}

int MeshDamage::dent(const Vec3& worldPoint, const Vec3& inwardDir, float depth) {
    resolve();
    const Vec3 inward = safeNormalize(inwardDir);
    if (!(depth > 0.f) || !(deformRadius > 0.f) || !std::isfinite(depth) || glm::dot(inward, inward) < 0.5f) return 0;
    // The floor on hardness avoids dividing by zero. Depth 0.5 with hardness 2 gives 0.25, which a
    // maxVertexMovement of 0.2 then cuts to 0.2. A zero or negative limit ends in the return
    // below.
    float d = std::min(depth / std::max(hardness, 1e-3f), std::max(0.f, maxVertexMovement));
    if (!(d > 0.f)) return 0;
    int moved = 0;
    for (Target& t : targets_) {
        MeshFilter* f = t.filter.get();
        if (!f) continue;
        const Mesh* drawn = f->drawnMesh();
        if (!drawn || drawn->vertexCount() == 0) continue;
        const Mat4& toWorld = f->transform().localToWorld();
        const Mat4 toLocal = glm::inverse(toWorld);
        // Cheap reject: the contact sphere against the mesh's world bounds.
        Vec3 mn, mx;
        drawn->bounds(mn, mx);
        // All eight corners are transformed because, under rotation, any of them can become an
        // extreme of the world box.
        Vec3 wmin(1e30f), wmax(-1e30f);
        for (int k = 0; k < 8; ++k) {
            Vec3 corner((k & 1) ? mx.x : mn.x, (k & 2) ? mx.y : mn.y, (k & 4) ? mx.z : mn.z);
            Vec3 w = Vec3(toWorld * Vec4(corner, 1));
            wmin = glm::min(wmin, w);
            wmax = glm::max(wmax, w);
        }
        // Clamping gives the point of the box closest to the contact. A contact inside the box is
        // its own nearest point, at distance 0.
        Vec3 nearest = glm::clamp(worldPoint, wmin, wmax);
        if (glm::length(nearest - worldPoint) > deformRadius) continue;

        Mesh& mesh = f->mesh();
        // The baseline has to be stored before any vertex moves. Its size must match the mesh,
        // because the loop below indexes both with the same i.
        if (!t.touched || mesh.vertexCount() != static_cast<int>(t.originalVertices.size())) {
            // First dent, or the mesh was replaced by one of another layout: this is the sound shape.
            t.originalVertices = mesh.vertices();
            t.originalNormals = mesh.normals();
            t.touched = true;
        }
        std::vector<Vec3> verts = mesh.vertices();
        int here = 0;
        for (size_t i = 0; i < verts.size(); ++i) {
            Vec3 w = Vec3(toWorld * Vec4(verts[i], 1));
            float dist = glm::length(w - worldPoint);
            if (dist >= deformRadius) continue;
            // Linear falloff: with radius 0.2, a vertex 0.05 away gets 0.75 of the depth, so a 0.1
            // dent moves it 0.075.
            float fall = 1.f - dist / deformRadius;
            Vec3 moved_w = w + inward * (d * fall);
            // The limit is measured from the baseline and not from the current position, so
            // repeated hits add up but stay within it. An offset of 0.25 with a limit of 0.2 is
            // scaled by 0.8, keeping its direction.
            Vec3 origW = Vec3(toWorld * Vec4(t.originalVertices[i], 1));
            Vec3 off = moved_w - origW;
            float len = glm::length(off);
            if (len > maxVertexMovement) moved_w = origW + off * (maxVertexMovement / len);
            verts[i] = Vec3(toLocal * Vec4(moved_w, 1));
            // Counts vertices inside the radius, including those the limit held in place.
            ++here;
        }
        // The box can be in reach while no vertex is; the mesh is then left unwritten.
        if (here == 0) continue;
        moved += here;
        mesh.setVertices(std::move(verts));
        if (recalculateNormals)
            mesh.recalculateNormals();
        else if (!t.originalNormals.empty())
            mesh.setNormals(t.originalNormals);
    }
    return moved;
}

// Strength is a percentage clamped to 0..100, and a non-finite value counts as 0. The baseline is
// kept after a repair, so later dents are still limited from the first shape. No lookup is needed
// here: without an earlier dent there is nothing to restore.
void MeshDamage::repair(float strength) {
    float share = std::clamp(std::isfinite(strength) ? strength / 100.f : 0.f, 0.f, 1.f);
    if (share <= 0.f) return;
    for (Target& t : targets_) {
        MeshFilter* f = t.filter.get();
        if (!f || !t.touched || !f->hasOwnMesh()) continue;
        Mesh& mesh = f->mesh();
        // A mesh with another vertex count does not fit the baseline, and indexing it would run
        // out of range.
        if (mesh.vertexCount() != static_cast<int>(t.originalVertices.size())) continue;
        // The full repair copies the baseline instead of blending towards it. damaged() tests for
        // a displacement above exactly 0, so a rounding remainder would still count as damage.
        if (share >= 1.f) {
            mesh.setVertices(t.originalVertices);
            if (!t.originalNormals.empty()) mesh.setNormals(t.originalNormals);
        } else {
            std::vector<Vec3> verts = mesh.vertices();
            // Each call closes a share of the remaining gap: at strength 25, an offset of 0.2
            // becomes 0.15, then 0.1125.
            for (size_t i = 0; i < verts.size(); ++i) verts[i] += (t.originalVertices[i] - verts[i]) * share;
            mesh.setVertices(std::move(verts));
            if (recalculateNormals) mesh.recalculateNormals();
            else if (!t.originalNormals.empty()) mesh.setNormals(t.originalNormals);
        }
    }
}

bool MeshDamage::damaged() const { return maxDisplacement() > 0.f; }

// Both positions go through the same current matrix, so driving or turning the vehicle does not
// register as damage, while object scale is included. Every vertex of each dented mesh is visited,
// so the cost grows with mesh size.
float MeshDamage::maxDisplacement() const {
    float most = 0.f;
    for (const Target& t : targets_) {
        MeshFilter* f = t.filter.get();
        if (!f || !t.touched || !f->hasOwnMesh()) continue;
        const Mesh* m = f->drawnMesh();
        if (!m || m->vertexCount() != static_cast<int>(t.originalVertices.size())) continue;
        const Mat4& toWorld = f->transform().localToWorld();
        for (size_t i = 0; i < t.originalVertices.size(); ++i) {
            Vec3 a = Vec3(toWorld * Vec4(m->vertices()[i], 1));
            Vec3 b = Vec3(toWorld * Vec4(t.originalVertices[i], 1));
            most = std::max(most, glm::length(a - b));
        }
    }
    return most;
}

}  // namespace gw
