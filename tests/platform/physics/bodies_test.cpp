// Rigid bodies and colliders: resting, compounds, forces and constraints, layers.
#include <gtest/gtest.h>

#include "physics_test_util.h"

using namespace gw;
using namespace gw::testing;

namespace {

// gtest builds a new fixture object for each test, so the scene starts out empty and goes away
// with the engine at the end. The tests below add their own bodies.
class BodiesTest : public ::testing::Test {
protected:
    Engine engine;
    // run() reads this step to work out its step count: at 0.02 s, run(engine, 1.f) makes 50
    // steps.
    void SetUp() override { engine.time().fixedDeltaTime = 0.02f; }
};

TEST_F(BodiesTest, BallComesToRestOnTerrain) {
    // The height is a fraction of size.y, so 0.25 * 20 puts the ground at 5 and a ball of radius
    // 0.5 comes to rest with its centre at 5.5. The terrain spans -50 to 50 in x and z, which
    // keeps the landing point far from an edge.
    Terrain* t = terrain(engine, {-50, 0, -50}, {100, 20, 100}, 33, 0.25f);  // ground at y = 5
    (void)t;
    GameObject* b = ball(engine, "Ball", {3, 9, 2}, 0.5f);
    run(engine, 4.f);
    EXPECT_NEAR(b->transform().position().y, 5.5f, 0.06f);
    EXPECT_NEAR(b->transform().position().x, 3.f, 0.05f);
    EXPECT_LT(glm::length(b->getComponent<Rigidbody>()->velocity()), 0.05f);
}

TEST_F(BodiesTest, BoxComesToRestOnBox) {
    // Without a mass the box gets no Rigidbody and stays put. It is 1 thick and centred at -0.5,
    // so its top lies at y = 0.
    box(engine, "Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* crate = box(engine, "Crate", {0, 3, 0}, {1, 1, 1}, 10.f);
    // The yaw has to survive the landing, so the crate must settle flat without spinning.
    crate->transform().setEulerAngles({0, 30, 0});
    run(engine, 3.f);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(crate->transform().eulerAngles().y, 30.f, 0.5f);
    Rigidbody* rb = crate->getComponent<Rigidbody>();
    EXPECT_LT(glm::length(rb->velocity()), 0.05f);
    const Bounds bb = crate->getComponent<Collider>()->bounds();
    EXPECT_TRUE(bb.contains(crate->transform().position()));
    // A turn about y widens the world bounds in x and z but leaves the height at 1, so a larger
    // value here would mean that the crate lies tilted.
    EXPECT_NEAR(bb.size().y, 1.f, 0.01f);
}

TEST_F(BodiesTest, ChildCollidersFormOneCompoundBody) {
    box(engine, "Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* body = engine.createObject("Dumbbell");
    body->transform().setPosition({0, 2, 0});
    // Two equal spheres at x = -1 and x = 1 balance the body, which is why its centre of mass is
    // expected at x = 0 and it should not tip or drift on landing.
    for (float x : {-1.f, 1.f}) {
        GameObject* end = engine.createObject("End", &body->transform());
        end->transform().setLocalPosition({x, 0, 0});
        end->addComponent<SphereCollider>()->radius = 0.5f;
    }
    // The Rigidbody arrives after the child colliders, so it has to pick up shapes that already
    // exist below it.
    Rigidbody* rb = body->addComponent<Rigidbody>();
    rb->mass = 2;
    run(engine, 3.f);
    EXPECT_NEAR(body->transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(body->transform().position().x, 0.f, 0.05f);
    // The children ride with the body and report it as theirs.
    auto cols = body->getComponentsInChildren<SphereCollider>();
    ASSERT_EQ(cols.size(), 2u);
    EXPECT_EQ(cols[0]->attachedRigidbody(), rb);
    EXPECT_NEAR(cols[0]->bounds().center().y, 0.5f, 0.03f);
    EXPECT_NEAR(rb->worldCenterOfMass().x, 0.f, 1e-3f);
}

TEST_F(BodiesTest, ReparentedCollidersChangeBody) {
    GameObject* body = ball(engine, "Body", {0, 0, 0}, 0.5f);
    Rigidbody* rb = body->getComponent<Rigidbody>();
    // With gravity off, the velocity set further down is what moves the body, and the distances
    // stay easy to check.
    rb->useGravity = false;
    GameObject* part = box(engine, "Part", {3, 0, 0}, {1, 1, 1});
    Collider* c = part->getComponent<Collider>();
    // Attachment is read after a step, here and after both parent changes, so that the world has
    // taken in the new hierarchy.
    engine.step(0.02f);
    EXPECT_EQ(c->attachedRigidbody(), nullptr);
    part->transform().setParent(&body->transform());
    engine.step(0.02f);
    EXPECT_EQ(c->attachedRigidbody(), rb);
    // One second at 1 m/s carries the part from x = 3 to x = 4, although it has no Rigidbody of
    // its own.
    rb->setVelocity({1, 0, 0});
    run(engine, 1.f);
    EXPECT_NEAR(part->transform().position().x, 4.f, 0.05f);
    part->transform().setParent(nullptr);
    engine.step(0.02f);
    EXPECT_EQ(c->attachedRigidbody(), nullptr);
    // The ray starts above wherever the part ended up. The hit must name the part's collider with
    // no body, so the shape stays in the world as a static one once it is detached.
    auto hit = Physics::raycast({part->transform().position().x, 5, 0}, {0, -1, 0}, 10.f, kAllLayers);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, c);
    EXPECT_EQ(hit->rigidbody, nullptr);
}

TEST_F(BodiesTest, BallRestsOnStaticMesh) {
    GameObject* ground = engine.createObject("Plane");
    // The mesh is chosen by name and there is no Rigidbody, so it acts as fixed ground. The ball's
    // expected height equals its radius, which puts the surface at y = 0.
    ground->addComponent<MeshCollider>()->mesh = "plane";
    GameObject* b = ball(engine, "B", {1, 2, 1}, 0.5f);
    run(engine, 2.f);
    EXPECT_NEAR(b->transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(b->transform().position().x, 1.f, 0.05f);
}

TEST_F(BodiesTest, ForceModesChangeVelocityAsDocumented) {
    engine.time().fixedDeltaTime = 0.02f;
    struct Case {
        ForceMode mode;
        float expected;  // velocity after one step from rest, mass 2, value 4
    };
    // With mass 2, value 4 and a step of 0.02, Force gives 4 / 2 * 0.02 = 0.04 and Acceleration
    // 0.08, as mass drops out. Impulse gives 4 / 2 = 2 and VelocityChange 4, as neither is scaled
    // by the step.
    const Case cases[] = {{ForceMode::Force, 4.f / 2 * 0.02f},
                          {ForceMode::Acceleration, 4.f * 0.02f},
                          {ForceMode::Impulse, 4.f / 2},
                          {ForceMode::VelocityChange, 4.f}};
    for (const Case& c : cases) {
        // A fresh ball starts each case at rest. It is destroyed at once at the end of the loop,
        // because the next one is created at the same spot and would overlap it.
        GameObject* b = ball(engine, "B", {0, 0, 0}, 0.5f, 2.f);
        Rigidbody* rb = b->getComponent<Rigidbody>();
        rb->useGravity = false;
        rb->angularDrag = 0;
        rb->addForce({4, 0, 0}, c.mode);
        engine.step(0.02f);
        // The tolerance is far below 0.04, the gap between the two closest cases. The mode's
        // number is printed on failure.
        EXPECT_NEAR(rb->velocity().x, c.expected, 1e-3f) << static_cast<int>(c.mode);
        engine.destroyImmediate(b);
    }
}

TEST_F(BodiesTest, KinematicAndGravityFlagsAndConstraints) {
    GameObject* a = ball(engine, "Kin", {0, 5, 0}, 0.5f);
    // Kinematic bodies ignore gravity, so the height is compared as an unchanged value and not
    // within a settling tolerance.
    a->getComponent<Rigidbody>()->isKinematic = true;
    GameObject* b = ball(engine, "Float", {5, 5, 0}, 0.5f);
    b->getComponent<Rigidbody>()->useGravity = false;
    GameObject* c = ball(engine, "Rail", {10, 5, 0}, 0.5f);
    Rigidbody* rc = c->getComponent<Rigidbody>();
    rc->constraints = RigidbodyConstraints::FreezePositionY;
    // The frozen axis must swallow the 3 m/s upwards while the 1 m/s along x goes on, from 10 to
    // 11 in one second.
    rc->setVelocity({1, 3, 0});
    run(engine, 1.f);
    EXPECT_FLOAT_EQ(a->transform().position().y, 5.f);
    EXPECT_NEAR(b->transform().position().y, 5.f, 1e-4f);
    EXPECT_NEAR(c->transform().position().y, 5.f, 1e-4f);
    EXPECT_NEAR(c->transform().position().x, 11.f, 0.05f);
    // Switching a body to dynamic lets it fall.
    a->getComponent<Rigidbody>()->isKinematic = false;
    run(engine, 0.5f);
    // Passing 4 takes a fall of more than 1 m in half a second; at 9.81 m/s² the ball falls about
    // 1.2 m.
    EXPECT_LT(a->transform().position().y, 4.f);
}

TEST_F(BodiesTest, TeleportByTransformAndCustomCentreOfMass) {
    GameObject* b = ball(engine, "B", {0, 0, 0}, 0.5f);
    Rigidbody* rb = b->getComponent<Rigidbody>();
    rb->useGravity = false;
    engine.step(0.02f);
    // Setting the transform of a live body has to move the body as well. Otherwise the next step
    // would write the old pose back and x would return to 0.
    b->transform().setPosition({10, 0, 0});
    engine.step(0.02f);
    EXPECT_NEAR(b->transform().position().x, 10.f, 1e-4f);
    // The offset is local to the body. Moving the centre of mass must not shift the object, so the
    // transform is checked to be still at 0.
    rb->setCenterOfMass({0, -0.25f, 0});
    engine.step(0.02f);
    EXPECT_NEAR(rb->worldCenterOfMass().y, -0.25f, 1e-4f);
    EXPECT_NEAR(b->transform().position().y, 0.f, 1e-4f);
}

TEST_F(BodiesTest, IgnoredLayersPassThrough) {
    GameObject* ground = box(engine, "Ground", {0, -0.5f, 0}, {20, 1, 20});
    ground->setLayer(9);
    GameObject* a = ball(engine, "A", {-2, 1, 0}, 0.5f);
    a->setLayer(8);
    GameObject* b = ball(engine, "B", {2, 1, 0}, 0.5f);
    Physics::ignoreLayerCollision(8, 9);
    // The pair is asked for in the opposite order to the one it was set in, as the matrix is
    // symmetric.
    EXPECT_TRUE(Physics::getIgnoreLayerCollision(9, 8));
    run(engine, 1.f);
    // Ball A falls through the ground, while B, left on its default layer, shows that the same
    // ground still holds others.
    EXPECT_LT(a->transform().position().y, -1.f);
    EXPECT_NEAR(b->transform().position().y, 0.5f, 0.05f);
}

TEST_F(BodiesTest, SettingsFromContentSetTheLayerMatrix) {
    GameObject* s = engine.createObject("Physics");
    auto* settings = s->addComponent<PhysicsSettings>();
    // The flat list is read two at a time, giving the pairs 8 with 21 and 3 with 3. Layer 8 must
    // still collide with itself, which is checked below.
    settings->ignoreLayerPairs = {8, 21, 3, 3};
    settings->gravity = {0, -5, 0};
    settings->apply();
    EXPECT_TRUE(Physics::getIgnoreLayerCollision(21, 8));
    EXPECT_TRUE(Physics::getIgnoreLayerCollision(3, 3));
    EXPECT_FALSE(Physics::getIgnoreLayerCollision(8, 8));
    EXPECT_FLOAT_EQ(Physics::gravity().y, -5.f);
}

TEST_F(BodiesTest, DegenerateAndBadInputIsHarmless) {
    GameObject* go = engine.createObject("Mesh");
    auto* m = go->addComponent<MeshCollider>();
    m->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // There are three vertices, so the valid indices are 0 to 2.
    m->indices = {0, 1, 7};  // out of range
    // The capture has to exist before meshChanged(), or the message could be logged before
    // anything listens.
    LogCapture log;
    m->meshChanged();
    run(engine, 0.1f);
    EXPECT_TRUE(log.contains("bad indices"));
    GameObject* b = ball(engine, "B", {0, 0, 0}, 0.5f);
    Rigidbody* rb = b->getComponent<Rigidbody>();
    // A NaN force or an infinite velocity that got into the body would spread to its position
    // within a step, so the position is checked to be finite afterwards.
    rb->addForce({NAN, 0, 0});
    rb->setVelocity({INFINITY, 0, 0});
    run(engine, 0.1f);
    EXPECT_TRUE(std::isfinite(b->transform().position().x));
    // A zero direction describes no ray and a NaN origin no place, so both count as a miss.
    EXPECT_FALSE(Physics::raycast(Vec3(0), Vec3(0), 10.f).has_value());
    EXPECT_FALSE(Physics::raycast(Vec3(NAN), Vec3(0, 1, 0), 10.f).has_value());
}

}  // namespace
