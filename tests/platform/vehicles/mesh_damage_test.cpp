/*
 * Dents sphere meshes that hang below a car and compares their vertices with copies taken before
 * any damage. Contacts are given in world space while vertices are stored in mesh space, so the
 * car is moved and turned to make a mix-up of the two show. The fixture's damage component lists
 * only "Body"; "Glass", a sphere of the same radius at the same place, shows whether unlisted
 * meshes stay untouched.
 */
#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/vehicles/mesh_damage.h"

using namespace gw;

namespace {

class MeshDamageTest : public ::testing::Test {
protected:
    Engine engine;
    GameObject* car = nullptr;
    MeshFilter* body = nullptr;
    MeshFilter* glass = nullptr;
    MeshDamage* damage = nullptr;
    std::vector<Vec3> originalBody, originalNormals, originalGlass;

    void SetUp() override {
        car = engine.createObject("car");
        car->transform().setPosition({10, 0, 5});
        car->transform().setEulerAngles({0, 90, 0});
        GameObject* b = engine.createObject("Body", &car->transform());
        body = b->addComponent<MeshFilter>();
        body->setMesh(Mesh::sphere(1.f, 48, 32));
        GameObject* g = engine.createObject("Glass", &car->transform());
        glass = g->addComponent<MeshFilter>();
        glass->setMesh(Mesh::sphere(1.f, 24, 16));
        damage = car->addComponent<MeshDamage>();
        damage->meshNames = {"Body"};
        // These are copies, so later dents cannot change them, and they have to be taken before
        // the first dent.
        originalBody = body->mesh().vertices();
        originalNormals = body->mesh().normals();
        originalGlass = glass->mesh().vertices();
    }
    // The car's front in world space: local +Z, turned 90 degrees about Y.
    Vec3 front() const { return car->transform().transformPoint({0, 0, 1}); }
    Vec3 inward() const { return car->transform().transformDirection({0, 0, -1}); }

    // Compares the drawn mesh with the saved vertices index by index, which relies on denting
    // never adding or reordering vertices. Moves up to eps are ignored as rounding.
    int movedVertices(const MeshFilter& f, const std::vector<Vec3>& orig, float eps = 1e-6f) const {
        int n = 0;
        for (size_t i = 0; i < orig.size(); ++i)
            if (glm::length(f.drawnMesh()->vertices()[i] - orig[i]) > eps) ++n;
        return n;
    }
};

TEST_F(MeshDamageTest, DentsOnlyNamedMeshesNearTheContactWithinTheLimits) {
    const uint64_t before = body->mesh().version();
    int moved = damage->dent(front(), inward(), 0.05f);
    EXPECT_GT(moved, 0);
    EXPECT_GT(body->mesh().version(), before);  // the renderer sees the change
    EXPECT_EQ(movedVertices(*glass, originalGlass), 0);
    EXPECT_NEAR(damage->maxDisplacement(), 0.05f, 0.01f);

    const Mat4& m = body->transform().localToWorld();
    for (size_t i = 0; i < originalBody.size(); ++i) {
        // Both positions are taken to world space because the contact point is given there.
        // Vertices at or beyond the radius must be exactly equal, so they may not even pick up a
        // rounding error, while those inside must all move at least slightly inward.
        Vec3 was = Vec3(m * Vec4(originalBody[i], 1)), now = Vec3(m * Vec4(body->mesh().vertices()[i], 1));
        if (glm::length(was - front()) >= damage->deformRadius)
            EXPECT_EQ(now, was) << i;
        else
            EXPECT_GT(glm::dot(now - was, inward()), 0.f) << i;  // moved into the body
    }

    // However hard and often it is hit, nothing moves further than the maximum.
    for (int i = 0; i < 20; ++i) damage->dent(front(), inward(), 1.f);
    // The limit covers the total distance from the original shape, not each single dent, so
    // repeated hits reach it and stop there.
    EXPECT_NEAR(damage->maxDisplacement(), damage->maxVertexMovement, 1e-4f);
    EXPECT_LE(damage->maxDisplacement(), damage->maxVertexMovement + 1e-5f);
}

TEST_F(MeshDamageTest, HarderBodiesDentLess) {
    damage->hardness = 2;
    // The depth is divided by the hardness: 0.08 / 2 gives the 0.04 expected below.
    damage->dent(front(), inward(), 0.08f);
    EXPECT_NEAR(damage->maxDisplacement(), 0.04f, 0.008f);
}

TEST_F(MeshDamageTest, RepairRestoresTheMeshExactly) {
    damage->dent(front(), inward(), 0.1f);
    damage->dent(car->transform().transformPoint({1, 0, 0}), car->transform().transformDirection({-1, 0, 0}), 0.1f);
    ASSERT_TRUE(damage->damaged());
    // The argument is a percentage: half of the 0.1 deep dents is undone, leaving about 0.05.
    damage->repair(50);
    EXPECT_TRUE(damage->damaged());
    EXPECT_NEAR(damage->maxDisplacement(), 0.05f, 0.01f);
    damage->repair();
    EXPECT_FALSE(damage->damaged());
    // The comparison is exact, for vertices and normals alike. A repair that only moved the
    // vertices back by arithmetic could leave small rounding differences and fail here.
    EXPECT_EQ(body->mesh().vertices(), originalBody);
    EXPECT_EQ(body->mesh().normals(), originalNormals);
    // And it dents again from the original shape.
    damage->dent(front(), inward(), 0.05f);
    EXPECT_NEAR(damage->maxDisplacement(), 0.05f, 0.01f);
}

TEST_F(MeshDamageTest, CollisionsDentByImpactSpeedAndGentleOnesDoNot) {
    Collision c;
    ContactPoint p;
    p.point = front();
    p.normal = inward();
    c.contacts.push_back(p);
    // The velocity runs straight against the contact normal, so its whole length counts as impact
    // speed. At 0.5 nothing may happen; at 4 the depth must be about 4 * dentPerSpeed.
    c.relativeVelocity = -inward() * 0.5f;  // a touch
    damage->onCollisionEnter(c);
    EXPECT_FALSE(damage->damaged());
    c.relativeVelocity = -inward() * 4.f;
    damage->onCollisionEnter(c);
    EXPECT_NEAR(damage->maxDisplacement(), 4.f * damage->dentPerSpeed, 0.015f);
}

TEST_F(MeshDamageTest, EmptyListDentsEveryMeshAndMissingNamesAreReported) {
    auto* all = engine.createObject("other")->addComponent<MeshDamage>();
    // This object has no mesh at all, so an empty name list finds nothing. On the car the same
    // empty list takes both Body and Glass.
    EXPECT_EQ(all->targets().size(), 0u);
    auto* both = car->addComponent<MeshDamage>();
    EXPECT_EQ(both->targets().size(), 2u);
    LogCapture log;
    auto* bad = car->addComponent<MeshDamage>();
    bad->meshNames = {"Bonnet"};
    EXPECT_EQ(bad->targets().size(), 0u);
    EXPECT_TRUE(log.contains("Bonnet"));
    EXPECT_EQ(bad->dent(front(), inward(), 0.1f), 0);
    // A zero vector cannot be normalised, and trying would fill the vertices with NaN, so the call
    // must move nothing and return 0.
    EXPECT_EQ(damage->dent(front(), Vec3(0), 0.1f), 0);  // no direction, no dent
}

}  // namespace
