// Ray casts, overlaps and the terrain collider following heights writes.
#include <gtest/gtest.h>

#include "physics_test_util.h"

using namespace gw;
using namespace gw::testing;

namespace {

// Three unit boxes stand on the x axis and are static, as they have no mass. Their faces towards
// the origin lie at x = 1.5 for the near box, 3.5 for the trigger and 5.5 for the far one, and the
// expected distances follow from these.
class QueriesTest : public ::testing::Test {
protected:
    Engine engine;
    GameObject* near_ = nullptr;  // x = 2, layer 8
    GameObject* far_ = nullptr;   // x = 6, layer 9
    GameObject* zone_ = nullptr;  // x = 4, trigger, layer 0
    void SetUp() override {
        engine.time().fixedDeltaTime = 0.02f;
        near_ = box(engine, "Near", {2, 0, 0}, {1, 1, 1});
        near_->setLayer(8);
        far_ = box(engine, "Far", {6, 0, 0}, {1, 1, 1});
        far_->setLayer(9);
        zone_ = box(engine, "Zone", {4, 0, 0}, {1, 1, 1});
        zone_->getComponent<BoxCollider>()->isTrigger = true;
    }
};

TEST_F(QueriesTest, RaycastMasksAndTriggers) {
    struct Case {
        Vec3 origin;
        // One bit for each layer: a collider can be hit when the bit of its layer is set.
        uint32_t mask;
        bool triggers;
        const char* expected;  // nullptr: no hit
        float distance;
    };
    // The distance is the face's x minus the origin's x. Clearing bit 8 hides the near box, so a
    // ray from 0 meets the trigger at 3.5 if triggers count and the far box at 5.5 if not. From x
    // = 3 the same faces are 0.5 and 2.5 away.
    const Case cases[] = {
        {{0, 0, 0}, kAllLayers, false, "Near", 1.5f},
        {{0, 0, 0}, ~(1u << 8), false, "Far", 5.5f},
        {{0, 0, 0}, ~(1u << 8), true, "Zone", 3.5f},
        {{3, 0, 0}, kAllLayers, false, "Far", 2.5f},
        {{3, 0, 0}, kAllLayers, true, "Zone", 0.5f},
        {{0, 0, 0}, 0u, true, nullptr, 0},
        {{0, 2, 0}, kAllLayers, true, nullptr, 0},
        {{7, 0, 0}, kAllLayers, true, nullptr, 0},  // beyond everything
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.origin.x) + " mask " + std::to_string(c.mask));
        auto hit = Physics::raycast(c.origin, {1, 0, 0}, 100.f, c.mask, c.triggers);
        if (!c.expected) {
            EXPECT_FALSE(hit.has_value());
            // The checks below read the hit, which a case without one does not have.
            continue;
        }
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->collider->name(), c.expected);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
        // The normal points back against the ray, out of the face that was hit.
        EXPECT_NEAR(hit->normal.x, -1.f, 1e-4f);
        EXPECT_NEAR(hit->point.x, c.origin.x + c.distance, 1e-3f);
    }
    // The distance limit.
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {1, 0, 0}, 1.4f, kAllLayers).has_value());
    // Everything along the ray, nearest first, one hit per collider.
    auto all = Physics::raycastAll({0, 0, 0}, {1, 0, 0}, 100.f, kAllLayers, true);
    // Must hold before the elements are indexed. The trigger is among the three because triggers
    // were asked for.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider->name(), "Near");
    EXPECT_EQ(all[1].collider->name(), "Zone");
    EXPECT_EQ(all[2].collider->name(), "Far");
}

TEST_F(QueriesTest, RaycastAgainstOneColliderAndDisabledColliders) {
    Collider* far = far_->getComponent<Collider>();
    auto h = far->raycast(Vec3(0), Vec3(1, 0, 0), 100.f);  // the near box is not in the way
    ASSERT_TRUE(h.has_value());
    EXPECT_NEAR(h->distance, 5.5f, 1e-3f);
    // The box lies towards +x, so a ray the other way misses it.
    EXPECT_FALSE(far->raycast(Vec3(0), Vec3(-1, 0, 0), 100.f).has_value());
    // Takes effect without a step, as the very next ray passes through. The trigger at x = 4 is
    // passed too, since rays skip triggers unless told otherwise.
    near_->getComponent<Collider>()->setEnabled(false);
    auto w = Physics::raycast(Vec3(0), Vec3(1, 0, 0), 100.f, kAllLayers);
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(w->collider->name(), "Far");
    // Cycling the object must not switch the collider back on: its enabled flag is separate from
    // the object's active flag.
    near_->setActive(false);
    near_->setActive(true);  // still disabled as a component
    EXPECT_EQ(Physics::raycast(Vec3(0), Vec3(1, 0, 0), 100.f, kAllLayers)->collider->name(), "Far");
}

TEST_F(QueriesTest, ClosestPointOnBoxAndSphere) {
    Collider* boxc = near_->getComponent<Collider>();
    near_->transform().setEulerAngles({0, 45, 0});
    EXPECT_NEAR(glm::length(boxc->closestPoint({2, 0, 0}) - Vec3(2, 0, 0)), 0.f, 1e-5f);  // inside
    // The turn is about y, so the top face stays level at 0.5 and the point right above maps
    // straight down onto it.
    const Vec3 q = boxc->closestPoint({2, 5, 0});
    EXPECT_NEAR(q.y, 0.5f, 1e-4f);
    GameObject* s = ball(engine, "S", {0, 0, 10}, 2.f, 0);
    // The sphere is centred at z = 10 with radius 2, so the surface point nearest to z = 20 is at
    // z = 12.
    EXPECT_NEAR(glm::length(s->getComponent<Collider>()->closestPoint({0, 0, 20}) - Vec3(0, 0, 12)), 0.f, 1e-4f);
}

TEST_F(QueriesTest, OverlapSphereWithMask) {
    auto names = [](const std::vector<Collider*>& v) {
        std::vector<std::string> out;
        for (Collider* c : v) out.push_back(c->name());
        // Sorted so that the test does not depend on the order in which overlaps are found.
        std::sort(out.begin(), out.end());
        return out;
    };
    // The sphere covers x from 2.3 to 5.7, just past the faces at 2.5 and 5.5. Unlike a ray, an
    // overlap includes triggers by default.
    EXPECT_EQ(names(Physics::overlapSphere({4, 0, 0}, 1.7f)), (std::vector<std::string>{"Far", "Near", "Zone"}));
    EXPECT_EQ(names(Physics::overlapSphere({4, 0, 0}, 1.7f, 1u << 9)), (std::vector<std::string>{"Far"}));
    EXPECT_EQ(names(Physics::overlapSphere({4, 0, 0}, 1.7f, kAllLayers, false)),
              (std::vector<std::string>{"Far", "Near"}));
    // The sphere's lowest point is at y = 2, well above the box tops at 0.5.
    EXPECT_TRUE(Physics::overlapSphere({4, 3, 0}, 1.f).empty());
    // A negative radius finds nothing, even though the centre lies inside the trigger.
    EXPECT_TRUE(Physics::overlapSphere({4, 0, 0}, -1.f).empty());
}

TEST_F(QueriesTest, CompoundChildIsReportedByRayAndOverlap) {
    GameObject* body = engine.createObject("Body");
    body->transform().setPosition({0, 10, 0});
    GameObject* a = engine.createObject("PartA", &body->transform());
    a->transform().setLocalPosition({-1, 0, 0});
    a->addComponent<SphereCollider>()->radius = 0.4f;
    GameObject* b = engine.createObject("PartB", &body->transform());
    b->transform().setLocalPosition({1, 0, 0});
    // The parts of one body may be on different layers; the mask is tested against the part, not
    // against the body's object.
    b->setLayer(10);
    b->addComponent<SphereCollider>()->radius = 0.4f;
    Rigidbody* rb = body->addComponent<Rigidbody>();
    rb->useGravity = false;
    // No step has run since the body was built, so queries must see new colliders by themselves.
    // The top of PartB is at 10 + 0.4.
    auto h = Physics::raycast({1, 20, 0}, {0, -1, 0}, 100.f, kAllLayers);
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(h->collider->name(), "PartB");
    EXPECT_EQ(h->rigidbody, rb);
    // The collider names the part, but the transform is that of the object with the Rigidbody.
    EXPECT_EQ(h->transform, &body->transform());
    EXPECT_NEAR(h->point.y, 10.4f, 1e-3f);
    // PartB's layer is masked out: the ray goes on below.
    EXPECT_FALSE(Physics::raycast({1, 20, 0}, {0, -1, 0}, 15.f, ~(1u << 10)).has_value());
    auto o = Physics::overlapSphere({-1, 10, 0}, 0.5f);
    // PartB is 2 m from the query's centre, out of reach of a radius of 0.5.
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(o[0]->name(), "PartA");
}

TEST(TerrainColliderTest, RaysFollowHeightsAndAHoleLetsABallFallIn) {
    Engine engine;
    engine.time().fixedDeltaTime = 0.02f;
    Terrain* t = terrain(engine, {0, 0, 0}, {64, 10, 64}, 65, 0.5f);  // 1 m samples, ground at y = 5
    // This is the terrain's own data, so the edits below must reach the collider without setting
    // the data again.
    TerrainData& d = *t->terrainData();
    // The point lies between samples, so the height comes from inside a cell and not from a grid
    // point.
    auto hit = Physics::raycast({20.3f, 20, 30.7f}, {0, -1, 0}, 100.f, kAllLayers);
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->point.y, 5.f, 1e-3f);
    EXPECT_NEAR(hit->normal.y, 1.f, 1e-4f);
    // The texture coordinate is the position as a fraction of the terrain's size.
    EXPECT_NEAR(hit->textureCoord.x, 20.3f / 64.f, 1e-4f);
    EXPECT_EQ(hit->collider, t->getComponent<TerrainCollider>());

    GameObject* b = ball(engine, "Ball", {32, 6, 32}, 0.4f);
    run(engine, 2.f);
    EXPECT_NEAR(b->transform().position().y, 5.4f, 0.05f);
    // A resting body may or may not have been put to sleep by now, so either state is accepted.
    EXPECT_TRUE(b->getComponent<Rigidbody>()->isSleeping() || glm::length(b->getComponent<Rigidbody>()->velocity()) < 0.05f);

    // Dig a pit 8 x 8 samples, 4 m deep, below the resting ball (the body may be asleep by now).
    d.setHeightsDelayLOD(28, 28, HeightBlock(9, 9, 0.1f));
    // The pit's floor is at 0.1 * 10 = 1, so the ball should end at 1.4. A sleeping ball has to be
    // woken by the change, or it would hang at 5.4.
    run(engine, 2.f);
    EXPECT_NEAR(b->transform().position().y, 1.4f, 0.1f);
    auto pit = Physics::raycast({32, 20, 32}, {0, -1, 0}, 100.f, 1u << 0, false);
    ASSERT_TRUE(pit.has_value());
    EXPECT_NEAR(pit->point.y, 1.4f + 0.4f, 0.1f);  // the ball, now in the pit

    // Heights above the first range and a bigger grid: the shape keeps up.
    d.setHeights(0, 0, HeightBlock(10, 10, 1.f));
    // Heights of 1 give the full 10 m. The ray at (3, 3) is within the ten raised samples, and no
    // step is needed before it sees them.
    EXPECT_NEAR(Physics::raycast({3, 20, 3}, {0, -1, 0}, 100.f, kAllLayers)->point.y, 10.f, 1e-3f);
    d.setHeightmapResolution(129, 129);  // 0.5 m samples, flat at 0
    engine.step(0.02f);
    EXPECT_NEAR(Physics::raycast({3, 20, 3}, {0, -1, 0}, 100.f, kAllLayers)->point.y, 0.f, 1e-3f);
}

TEST(TerrainColliderTest, NewTerrainDataIsFollowed) {
    Engine engine;
    Terrain* t = terrain(engine, {0, 0, 0}, {10, 10, 10}, 11, 0.f);
    // Lets the world take in the first data, so that the swap below replaces a shape already in
    // use.
    engine.step(engine.time().fixedDeltaTime);
    // A finer grid over the same area: 21 samples across 10 m are 0.5 m apart.
    auto fresh = std::make_shared<TerrainData>(21, 21, 20, 20, 1, Vec3(10, 10, 10));
    fresh->setHeights(0, 0, HeightBlock(21, 21, 0.3f));
    t->setTerrainData(fresh);
    engine.step(engine.time().fixedDeltaTime);  // the world takes in changes at its step
    EXPECT_NEAR(Physics::raycast({5, 20, 5}, {0, -1, 0}, 100.f, kAllLayers)->point.y, 3.f, 1e-3f);
    // The ground is now at 0.3 * 10 = 3, so the ball starts just touching it.
    GameObject* b = ball(engine, "B", {5, 3.5f, 5}, 0.5f);
    run(engine, 1.f);
    // Samples 8 to 12 cover 4 to 6 m, with the ball in the middle at 5. The edit goes to the
    // replacement data, which the collider must now be following.
    fresh->setHeights(8, 8, HeightBlock(5, 5, 0.f));  // a pit under the ball
    run(engine, 1.f);
    // On the pit's floor at 0 the centre would be near 0.5; a ball still held by the old shape
    // would stay at 3.5.
    EXPECT_LT(b->transform().position().y, 1.f);
}

TEST(TerrainColliderTest, ChangeOfTerrainPositionMovesTheShape) {
    Engine engine;
    Terrain* t = terrain(engine, {0, 0, 0}, {10, 10, 10}, 11, 0.f);
    t->transform().setPosition({100, 2, 100});
    engine.step(engine.time().fixedDeltaTime);
    // The old place must be empty, or the shape was copied to the new position and not moved.
    EXPECT_FALSE(Physics::raycast({5, 20, 5}, {0, -1, 0}, 100.f, kAllLayers).has_value());
    auto h = Physics::raycast({105, 20, 105}, {0, -1, 0}, 100.f, kAllLayers);
    ASSERT_TRUE(h.has_value());
    // The heights are all 0, so the surface lies at the object's own y of 2.
    EXPECT_NEAR(h->point.y, 2.f, 1e-3f);
    EXPECT_NEAR(t->getComponent<Collider>()->bounds().min.x, 100.f, 1e-3f);
}

}  // namespace
