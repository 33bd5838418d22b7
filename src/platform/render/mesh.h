#pragma once
// Mesh data on the CPU: what a mesh filter holds and the renderer uploads. The version counter rises
// on every change so that the renderer re-uploads dynamic meshes (dents) only when they changed.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace gw {

class Mesh {
public:
    std::string name;

    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<Vec3>& normals() const { return normals_; }
    const std::vector<Vec2>& uv() const { return uv_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    int vertexCount() const { return static_cast<int>(vertices_.size()); }
    int triangleCount() const { return static_cast<int>(indices_.size() / 3); }

    // Replaces vertex positions. With a different count the normals and uvs no longer match, so they
    // are dropped unless set again.
    void setVertices(std::vector<Vec3> v);
    void setNormals(std::vector<Vec3> n);  // one per vertex, else refused with a log line
    void setUv(std::vector<Vec2> uv);      // one per vertex, else refused with a log line
    void setIndices(std::vector<uint32_t> i);  // whole triangles within the vertices, else refused
    void recalculateNormals();
    void clear();
    // Axis-aligned bounds of the vertices in mesh space; zero for an empty mesh.
    void bounds(Vec3& min, Vec3& max) const;
    uint64_t version() const { return version_; }
    // Marks the mesh changed after edits the setters do not see.
    void markChanged() { ++version_; }

    // Primitives centred on the origin. Cylinder and capsule stand along Y; plane and quad face +Y and
    // -Z respectively (a plane lies in XZ, a quad stands in XY).
    static std::shared_ptr<Mesh> box(const Vec3& size = Vec3(1));
    static std::shared_ptr<Mesh> sphere(float radius = 0.5f, int segments = 24, int rings = 16);
    static std::shared_ptr<Mesh> cylinder(float radius = 0.5f, float height = 2.f, int segments = 24);
    static std::shared_ptr<Mesh> capsule(float radius = 0.5f, float height = 2.f, int segments = 24, int rings = 8);
    static std::shared_ptr<Mesh> plane(float width = 10.f, float depth = 10.f, int subdivisions = 10);
    static std::shared_ptr<Mesh> quad(float width = 1.f, float height = 1.f);
    // By primitive name ("box", "cube", "sphere", "cylinder", "capsule", "plane", "quad") with the given
    // size (box: x, y, z; sphere: x is the diameter; cylinder and capsule: x diameter, y height; plane
    // and quad: x, y). nullptr (logged) for other names.
    static std::shared_ptr<Mesh> primitive(const std::string& kind, const Vec3& size);
    // content/meshes/NAME.json: {"vertices": [x, y, z, ...], "indices": [...], "normals": [...],
    // "uv": [u, v, ...]}. Cached by name; nullptr (logged) when missing or malformed.
    static std::shared_ptr<const Mesh> load(const std::string& name);
    static std::shared_ptr<Mesh> fromJson(const std::string& text, const std::string& sourceName);

private:
    std::vector<Vec3> vertices_;
    std::vector<Vec3> normals_;
    std::vector<Vec2> uv_;
    std::vector<uint32_t> indices_;
    uint64_t version_ = 1;
};

}  // namespace gw
