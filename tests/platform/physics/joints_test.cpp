// Joints: a character joint keeps its swing and twist limits; a fixed joint holds; removing a joint
// frees the bodies.
#include <gtest/gtest.h>

#include "physics_test_util.h"

using namespace gw;
using namespace gw::testing;

namespace {

class JointsTest : public ::testing::Test {
protected:
    Engine engine;
    void SetUp() override { engine.time().fixedDeltaTime = 0.02f; }

    // A limb of 1 m hanging from the world at the origin.
    CharacterJoint* limb(GameObject*& go) {
        go = box(engine, "Limb", {0, -0.5f, 0}, {0.2f, 1, 0.2f}, 2.f);
        go->getComponent<Rigidbody>()->angularDrag = 2.f;
        auto* j = go->addComponent<CharacterJoint>();
        j->anchor = {0, 0.5f, 0};
        j->axis = {0, -1, 0};
        j->swingAxis = {1, 0, 0};
        j->lowTwistLimit.limit = -10;
        j->highTwistLimit.limit = 20;
        j->swing1Limit.limit = 30;
        j->swing2Limit.limit = 30;
        return j;
    }
};

TEST_F(JointsTest, CharacterJointKeepsSwingLimits) {
    for (const Vec3& push : {Vec3(80, 0, 0), Vec3(0, 0, 80), Vec3(-60, 0, 60)}) {
        GameObject* go = nullptr;
        limb(go);
        Rigidbody* rb = go->getComponent<Rigidbody>();
        float maxSwing = 0, settled = 0;
        for (int i = 0; i < 100; ++i) {
            rb->addForceAtPosition(push, go->transform().transformPoint({0, -0.5f, 0}));
            engine.step(0.02f);
            const float swing = angle(-go->transform().up(), Vec3(0, -1, 0));
            maxSwing = std::max(maxSwing, swing);
            if (i >= 50) settled = std::max(settled, swing);
            // The anchor stays where it was.
            EXPECT_LT(glm::length(go->transform().transformPoint({0, 0.5f, 0})), 0.05f);
        }
        // Swinging into the limit at speed overshoots for a step or two; then it holds.
        EXPECT_LT(maxSwing, 45.f);
        EXPECT_NEAR(settled, 30.f, 3.f);
        engine.destroyImmediate(go);
    }
}

TEST_F(JointsTest, CharacterJointKeepsAsymmetricTwistLimits) {
    float reached[2] = {0, 0};
    for (int dir = 0; dir < 2; ++dir) {
        GameObject* go = nullptr;
        limb(go);
        Rigidbody* rb = go->getComponent<Rigidbody>();
        for (int i = 0; i < 100; ++i) {
            rb->addTorque({0, dir == 0 ? 20.f : -20.f, 0});
            engine.step(0.02f);
        }
        reached[dir] = std::abs(wrapAngle180(go->transform().eulerAngles().y));
        engine.destroyImmediate(go);
    }
    // One way reaches the low limit (10), the other the high one (20).
    const float lo = std::min(reached[0], reached[1]), hi = std::max(reached[0], reached[1]);
    EXPECT_NEAR(lo, 10.f, 3.f);
    EXPECT_NEAR(hi, 20.f, 3.f);
}

TEST_F(JointsTest, RemovingTheJointFreesTheBody) {
    GameObject* go = nullptr;
    CharacterJoint* j = limb(go);
    run(engine, 0.5f);
    EXPECT_NEAR(go->transform().position().y, -0.5f, 0.05f);
    EXPECT_TRUE(j->isJoined());
    engine.destroy(j);
    run(engine, 0.5f);
    EXPECT_LT(go->transform().position().y, -1.5f);
}

TEST_F(JointsTest, FixedJointHoldsTwoBodiesTogether) {
    GameObject* a = box(engine, "Tractor", {0, 5, 0}, {1, 1, 1}, 10.f);
    GameObject* b = box(engine, "Trailer", {0, 5, -2}, {1, 1, 1}, 5.f);
    auto* j = b->addComponent<FixedJoint>();
    j->connectedBody = Ref<Rigidbody>(a->getComponent<Rigidbody>());
    a->getComponent<Rigidbody>()->useGravity = false;
    b->getComponent<Rigidbody>()->useGravity = false;
    // Pushed sideways at one end, the pair turns as one body; pushed along, it moves as one.
    a->getComponent<Rigidbody>()->setVelocity({3, 0, 0});
    run(engine, 1.f);
    Vec3 rel = a->transform().inverseTransformPoint(b->transform().position());
    EXPECT_NEAR(rel.z, -2.f, 0.05f);
    EXPECT_NEAR(rel.x, 0.f, 0.05f);
    EXPECT_GT(std::abs(wrapAngle180(a->transform().eulerAngles().y)), 10.f);
    EXPECT_NEAR(wrapAngle180(a->transform().eulerAngles().y), wrapAngle180(b->transform().eulerAngles().y), 1.f);
    // The connected body going away ends the joint.
    engine.destroy(a);
    run(engine, 0.2f);
    EXPECT_FALSE(j->isJoined());
}

}  // namespace
