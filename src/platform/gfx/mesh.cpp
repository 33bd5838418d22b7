/*
 * Generates simple shapes as vertex and index lists, and keeps meshes in GL buffers. The
 * generators fill MeshData including normals, then orientToNormals fixes the winding of the
 * triangles. Mesh::create checks such data, keeps a copy of positions, uvs and indices in memory
 * and uploads one interleaved vertex buffer. updateVertices later replaces positions and normals
 * in that buffer, while the vertex count, uvs and indices stay as created. Both paths go through
 * upload, which also refreshes the bounds.
 */
#include "platform/gfx/mesh.h"

#include <algorithm>
#include <cstddef>

#include <epoxy/gl.h>
#include <glm/gtc/constants.hpp>

#include "platform/engine/log.h"

namespace gw::gfx {

namespace {

// One vertex as laid out in the GL buffer. The attribute pointers in upload describe these fields,
// so a change here needs a matching one there.
struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

// Generators lay out vertices and normals first; this turns every triangle to face its normals, so
// winding cannot drift from the convention in one generator or another.
void orientToNormals(MeshData& m) {
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const auto a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
        // For a=(0,0,0), b=(1,0,0), c=(0,0,1) the cross product is (0,-1,0). With three upward
        // normals the dot product is -3, so b and c are swapped. A triangle without area gives 0
        // and stays as it is.
        const glm::vec3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        if (glm::dot(face, m.normals[a] + m.normals[b] + m.normals[c]) < 0) std::swap(m.indices[i + 1], m.indices[i + 2]);
    }
}

// Takes the corners in order around the quad and splits it along a-c. Either direction will do,
// since the generators run orientToNormals afterwards.
void addQuad(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

// Rows of rings around Y from top to bottom, each row (y, radius of the ring, normal's y and radial part).
struct Row {
    float y, ringRadius, ny, nr, v;
};

// Every ring has segments + 1 vertices: the last lies where the first does but has u = 1, so the
// texture does not run backwards across the closing quad. With 8 segments the stride is 9, and row
// 2 starts at vertex 18.
MeshData lathe(const std::vector<Row>& rows, int segments) {
    MeshData m;
    for (const Row& r : rows) {
        for (int i = 0; i <= segments; ++i) {
            const float a = glm::two_pi<float>() * i / segments;
            const glm::vec3 radial(std::cos(a), 0.0f, std::sin(a));
            m.positions.push_back(radial * r.ringRadius + glm::vec3(0, r.y, 0));
            m.normals.push_back(glm::normalize(radial * r.nr + glm::vec3(0, r.ny, 0)));
            m.uvs.emplace_back(static_cast<float>(i) / segments, r.v);
        }
    }
    const auto stride = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t j = 0; j + 1 < rows.size(); ++j)
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i)
            addQuad(m, j * stride + i, j * stride + i + 1, (j + 1) * stride + i + 1, (j + 1) * stride + i);
    return m;
}

// The cap gets its own rim vertices because its normals point along Y while those of the side
// point outwards; sharing them would smooth the hard edge. The uvs map the cap to a disc around
// (0.5, 0.5).
void addCap(MeshData& m, float y, float radius, float ny, int segments) {
    const auto centre = static_cast<std::uint32_t>(m.positions.size());
    m.positions.emplace_back(0, y, 0);
    m.normals.emplace_back(0, ny, 0);
    m.uvs.emplace_back(0.5f, 0.5f);
    for (int i = 0; i <= segments; ++i) {
        const float a = glm::two_pi<float>() * i / segments;
        m.positions.emplace_back(std::cos(a) * radius, y, std::sin(a) * radius);
        m.normals.emplace_back(0, ny, 0);
        m.uvs.emplace_back(0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a));
    }
    for (int i = 0; i < segments; ++i) m.indices.insert(m.indices.end(), {centre, centre + 1 + i, centre + 2 + i});
}

}  // namespace

bool MeshData::valid() const {
    const size_t n = positions.size();
    // This test comes first because max_element below must not be dereferenced for an empty list.
    if (n == 0 || indices.empty()) return Log::error("gfx: mesh has no vertices or triangles"), false;
    // Empty normals or uvs are accepted: upload computes the normals and create fills the uvs with
    // zeros.
    if ((!normals.empty() && normals.size() != n) || (!uvs.empty() && uvs.size() != n))
        return Log::error("gfx: mesh normals or uvs do not match its vertices"), false;
    if (indices.size() % 3 != 0) return Log::error("gfx: mesh index count is not a multiple of 3"), false;
    if (*std::max_element(indices.begin(), indices.end()) >= n)
        return Log::error("gfx: mesh index out of range"), false;
    return true;
}

void MeshData::recalculateNormals() {
    normals.assign(positions.size(), glm::vec3(0.0f));
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const auto a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        // Left unnormalised, the cross product is twice the triangle's area long, so larger
        // triangles weigh more in the shared normals.
        const glm::vec3 face = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
    for (auto& n : normals) {
        const float len = glm::length(n);
        // Vertices used by no triangle, or whose faces cancel out, get an up vector instead of a
        // division by zero.
        n = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
    }
}

void MeshData::bounds(glm::vec3& mn, glm::vec3& mx) const {
    // Without positions both corners are zero.
    mn = mx = positions.empty() ? glm::vec3(0.0f) : positions[0];
    for (const auto& p : positions) {
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
}

// Each face has four vertices of its own, 24 in all, so that the normals stay flat up to the
// edges.
MeshData makeBox(const glm::vec3& size) {
    MeshData m;
    const glm::vec3 h = size * 0.5f;
    const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            const glm::vec3 n = axes[axis] * sign;
            const glm::vec3 u = axes[(axis + 1) % 3], v = axes[(axis + 2) % 3];
            const auto base = static_cast<std::uint32_t>(m.positions.size());
            const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const auto& c : corners) {
                // For size (2,4,6), h is (1,2,3); on the +Y face u is Z and v is X, so corner
                // (-1,-1) lands at (-1,2,-3).
                m.positions.push_back((n + u * c.x + v * c.y) * h);
                m.normals.push_back(n);
                m.uvs.emplace_back(c.x * 0.5f + 0.5f, c.y * 0.5f + 0.5f);
            }
            addQuad(m, base, base + 1, base + 2, base + 3);
        }
    }
    orientToNormals(m);
    return m;
}

MeshData makeCylinder(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    const float h = height * 0.5f;
    // Two rings make the side; their normals are purely radial, and the caps are added separately.
    MeshData m = lathe({{h, radius, 0, 1, 1}, {-h, radius, 0, 1, 0}}, segments);
    addCap(m, h, radius, 1, segments);
    addCap(m, -h, radius, -1, segments);
    orientToNormals(m);
    return m;
}

MeshData makeSphere(float radius, int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    std::vector<Row> rows;
    for (int j = 0; j <= rings; ++j) {
        // The angle runs from the top pole to the bottom one. At the poles the ring shrinks to
        // about a point, so the quads there amount to single triangles.
        const float phi = glm::pi<float>() * j / rings;
        rows.push_back({std::cos(phi) * radius, std::sin(phi) * radius, std::cos(phi), std::sin(phi),
                        1.0f - static_cast<float>(j) / rings});
    }
    MeshData m = lathe(rows, segments);
    orientToNormals(m);
    return m;
}

MeshData makeCapsule(float radius, float height, int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 1);
    // height includes both round ends: radius 0.5 and height 2 leave half = 0.5. A height below
    // twice the radius gives a sphere of that radius.
    const float half = std::max(height * 0.5f - radius, 0.0f);
    const float total = 2.0f * (half + radius);
    std::vector<Row> rows;
    // Each hemisphere emits its own equator ring, at +half and -half, and the quads that lathe
    // puts between the two form the straight side.
    for (int hemi = 0; hemi < 2; ++hemi) {
        for (int j = 0; j <= rings; ++j) {
            const float phi = glm::half_pi<float>() * (hemi + static_cast<float>(j) / rings);
            const float y = std::cos(phi) * radius + (hemi == 0 ? half : -half);
            rows.push_back({y, std::sin(phi) * radius, std::cos(phi), std::sin(phi), y / total + 0.5f});
        }
    }
    MeshData m = lathe(rows, segments);
    orientToNormals(m);
    return m;
}

MeshData makePlane(float width, float depth, int subdivisions) {
    subdivisions = std::max(subdivisions, 1);
    MeshData m;
    // Two subdivisions give 3 x 3 vertices and four quads.
    for (int z = 0; z <= subdivisions; ++z)
        for (int x = 0; x <= subdivisions; ++x) {
            const float u = static_cast<float>(x) / subdivisions, v = static_cast<float>(z) / subdivisions;
            m.positions.emplace_back((u - 0.5f) * width, 0.0f, (v - 0.5f) * depth);
            m.normals.emplace_back(0, 1, 0);
            m.uvs.emplace_back(u, v);
        }
    const auto stride = static_cast<std::uint32_t>(subdivisions + 1);
    for (std::uint32_t z = 0; z < static_cast<std::uint32_t>(subdivisions); ++z)
        for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(subdivisions); ++x)
            addQuad(m, z * stride + x, (z + 1) * stride + x, (z + 1) * stride + x + 1, z * stride + x + 1);
    orientToNormals(m);
    return m;
}

std::shared_ptr<Mesh> Mesh::create(const MeshData& data) {
    if (!data.valid()) return nullptr;
    std::shared_ptr<Mesh> mesh(new Mesh());
    mesh->positions_ = data.positions;
    mesh->uvs_ = data.uvs;
    // Missing uvs become zero, since upload reads one for every vertex.
    mesh->uvs_.resize(data.positions.size(), glm::vec2(0.0f));
    mesh->indices_ = data.indices;
    mesh->upload(data.normals, true);
    return mesh;
}

Mesh::~Mesh() {
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool Mesh::updateVertices(std::span<const glm::vec3> positions, std::span<const glm::vec3> normals) {
    if (positions.size() != positions_.size() || (!normals.empty() && normals.size() != positions_.size())) {
        Log::error("gfx: mesh update has " + std::to_string(positions.size()) + " vertices, the mesh " +
                   std::to_string(positions_.size()));
        return false;
    }
    // The positions must be stored before upload, which computes normals from them when none are
    // given. A refused update has changed nothing.
    positions_.assign(positions.begin(), positions.end());
    upload(normals, false);
    return true;
}

void Mesh::upload(std::span<const glm::vec3> normals, bool first) {
    // Declared outside the branch because normals may become a view of it and is read further
    // down.
    std::vector<glm::vec3> computed;
    if (normals.empty()) {
        MeshData tmp;
        tmp.positions = positions_;
        tmp.indices = indices_;
        tmp.recalculateNormals();
        computed = std::move(tmp.normals);
        normals = computed;
    }
    std::vector<Vertex> verts(positions_.size());
    for (size_t i = 0; i < verts.size(); ++i) verts[i] = {positions_[i], normals[i], uvs_[i]};
    const auto bytes = static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex));
    if (first) {
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &ibo_);
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, bytes, verts.data(), GL_DYNAMIC_DRAW);
        // The vertex array remembers this binding and the attribute pointers, so draw needs to
        // bind only the vertex array.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * 4), indices_.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
        glBindVertexArray(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        // Rewriting in place fits the storage because updateVertices refuses a different vertex
        // count.
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, verts.data());
    }
    computeBounds();
}

void Mesh::computeBounds() {
    // Needs at least one vertex, which valid ensures in create.
    min_ = max_ = positions_[0];
    for (const auto& p : positions_) {
        min_ = glm::min(min_, p);
        max_ = glm::max(max_, p);
    }
    centre_ = (min_ + max_) * 0.5f;
    // Half the box's diagonal, so the sphere encloses every vertex but may be larger than
    // necessary: half extents (1,2,2) give 3.
    radius_ = glm::length(max_ - centre_);
}

void Mesh::draw() const {
    glBindVertexArray(vao_);
    // The null pointer means offset 0 in the bound index buffer. The caller must already have a
    // program in use.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_INT, nullptr);
}

}  // namespace gw::gfx
