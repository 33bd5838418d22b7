#pragma once
// Mesh data on the CPU (with the primitive generators) and meshes on the GPU.
//
// Triangles are clockwise seen from their front, in the engine's left-handed world, so a face's
// outward normal is cross(b - a, c - a). See camera.cpp for why this holds on screen.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <glm/glm.hpp>

namespace gw::gfx {

struct MeshData {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;  // empty or one per position
    std::vector<glm::vec2> uvs;      // empty or one per position (v upward)
    std::vector<std::uint32_t> indices;

    // Checks sizes and index range; logs what is wrong.
    bool valid() const;
    // Area-weighted vertex normals from the triangles (after dents, for example).
    void recalculateNormals();
    void bounds(glm::vec3& min, glm::vec3& max) const;
};

// Primitives centred on the origin, with the proportions of the usual editor primitives.
MeshData makeBox(const glm::vec3& size = glm::vec3(1.0f));
MeshData makeCylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);  // along Y
MeshData makeSphere(float radius = 0.5f, int segments = 24, int rings = 16);
MeshData makeCapsule(float radius = 0.5f, float height = 2.0f, int segments = 24, int rings = 8);  // along Y
MeshData makePlane(float width = 10.0f, float depth = 10.0f, int subdivisions = 10);  // XZ, facing +Y

class Mesh {
public:
    // Null (logged) for invalid data. Missing normals are computed; missing uvs are zero.
    static std::shared_ptr<Mesh> create(const MeshData& data);
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // Rewrites vertex positions (and normals, or recomputes them when empty) in place, keeping the
    // triangles: for dents. Returns false (logged) when the counts differ from the mesh's.
    bool updateVertices(std::span<const glm::vec3> positions, std::span<const glm::vec3> normals = {});

    int vertexCount() const { return static_cast<int>(positions_.size()); }
    int triangleCount() const { return static_cast<int>(indices_.size() / 3); }
    const glm::vec3& boundsMin() const { return min_; }
    const glm::vec3& boundsMax() const { return max_; }
    const glm::vec3& boundsCentre() const { return centre_; }
    float boundsRadius() const { return radius_; }
    const std::vector<glm::vec3>& positions() const { return positions_; }

    // For the renderer.
    void draw() const;

private:
    Mesh() = default;
    void upload(std::span<const glm::vec3> normals, bool first);
    void computeBounds();
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
    std::vector<glm::vec3> positions_;
    std::vector<glm::vec2> uvs_;
    std::vector<std::uint32_t> indices_;
    glm::vec3 min_{0.0f}, max_{0.0f}, centre_{0.0f};
    float radius_ = 0.0f;
};

}  // namespace gw::gfx
