// Primitive generators and mesh data checks (no GL needed).

#include <gtest/gtest.h>

#include "platform/engine/log.h"
#include "platform/gfx/mesh.h"

namespace gw::gfx {
namespace {

// A generated mesh with the corners its bounds must have, worked out by hand. Shapes are centred
// on the origin, so a box of {2, 4, 6} reaches from {-1, -2, -3} to {1, 2, 3}. The capsule's
// height of 2 includes its round ends.
struct Primitive {
    const char* name;
    MeshData data;
    glm::vec3 min, max;
};

TEST(MeshGenerators, EveryTriangleFacesOutwardAndBoundsMatch) {
    const Primitive cases[] = {
        {"box", makeBox({2, 4, 6}), {-1, -2, -3}, {1, 2, 3}},
        {"cylinder", makeCylinder(0.5f, 2.0f, 16), {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"sphere", makeSphere(0.5f, 16, 12), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"capsule", makeCapsule(0.5f, 2.0f, 16, 6), {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stops the test here on bad data, because the loop below uses the indices without
        // checking them.
        ASSERT_TRUE(c.data.valid());
        glm::vec3 mn, mx;
        c.data.bounds(mn, mx);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(mn[k], c.min[k], 1e-4f);
            EXPECT_NEAR(mx[k], c.max[k], 1e-4f);
        }
        // Convex and centred: a front face's normal cross(b - a, c - a) points away from the origin.
        int inward = 0, faces = 0;
        for (size_t i = 0; i < c.data.indices.size(); i += 3) {
            const auto& p = c.data.positions;
            const glm::vec3 a = p[c.data.indices[i]], b = p[c.data.indices[i + 1]], d = p[c.data.indices[i + 2]];
            const glm::vec3 n = glm::cross(b - a, d - a);
            // The cross product's length is twice the triangle's area; near zero it has no usable
            // direction.
            if (glm::length(n) < 1e-9f) continue;  // pole slivers
            ++faces;
            inward += glm::dot(n, (a + b + d) / 3.0f) <= 0 ? 1 : 0;
        }
        // Guards against passing with nearly everything skipped; the box, the smallest case, has
        // 12 triangles.
        EXPECT_GT(faces, 10);
        EXPECT_EQ(inward, 0);
        for (const auto& n : c.data.normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
    }
}

TEST(MeshGenerators, PlaneFacesUpAndRecalculatedNormalsAgree) {
    MeshData plane = makePlane(10, 20, 4);
    // Four divisions give 5 x 5 = 25 vertices and 16 cells, each of two triangles or six indices.
    EXPECT_EQ(plane.positions.size(), 25u);
    EXPECT_EQ(plane.indices.size(), 4u * 4u * 6u);
    plane.recalculateNormals();
    for (const auto& n : plane.normals) EXPECT_NEAR(n.y, 1.0f, 1e-5f);

    MeshData box = makeBox();
    const auto given = box.normals;
    box.recalculateNormals();
    // The dot product of two unit vectors is 1 only when they point the same way.
    for (size_t i = 0; i < given.size(); ++i) EXPECT_NEAR(glm::dot(given[i], box.normals[i]), 1.0f, 1e-4f);
}

TEST(MeshData, RejectsInconsistentArrays) {
    const MeshData good = makeBox();
    struct Case {
        const char* what;
        MeshData data;
    };
    // Each case breaks a single rule in a copy of a valid box, so the one expected error can be
    // put down to that rule.
    std::vector<Case> cases;
    cases.push_back({"no vertices", {}});
    cases.push_back({"short normals", good});
    cases.back().data.normals.pop_back();
    cases.push_back({"long uvs", good});
    cases.back().data.uvs.push_back({});
    cases.push_back({"partial triangle", good});
    cases.back().data.indices.pop_back();
    cases.push_back({"index out of range", good});
    // The vertex count itself is the smallest index out of range, as the last valid one is one
    // less.
    cases.back().data.indices[5] = static_cast<std::uint32_t>(good.positions.size());
    Log::setEcho(false);
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_FALSE(c.data.valid()) << c.what;
        EXPECT_EQ(log.errors(), 1) << c.what;
    }
    Log::setEcho(true);
    // Normals and uvs may be absent altogether; they are refused only when present with the wrong
    // length.
    MeshData noExtras = good;
    noExtras.normals.clear();
    noExtras.uvs.clear();
    EXPECT_TRUE(noExtras.valid());
}

}  // namespace
}  // namespace gw::gfx
