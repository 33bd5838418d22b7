/*
 * Tests the rotation, interpolation and noise helpers and the Transform hierarchy, largely against
 * values worked out by hand. Angles are in degrees. Rotations are compared by the angle between
 * them or by where they send an axis, because a quaternion and its negative stand for the same
 * rotation. Only the hierarchy test needs an Engine, since its transforms belong to objects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/engine/engine.h"
#include "platform/engine/math.h"

using namespace gw;

namespace {

void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Euler, AxesFollowTheConventions) {
    // Y up, Z forward, X right; positive yaw turns forward towards right.
    expectNear(euler(0, 90, 0) * axis::forward, axis::right);
    expectNear(euler(90, 0, 0) * axis::forward, -axis::up);   // pitch down
    expectNear(euler(0, 0, 90) * axis::right, axis::up);      // roll
    // Applied Z, then X, then Y.
    Quat q = euler(30, 40, 50);
    // A quaternion product acts from right to left, so the roll about forward is applied first.
    Quat composed = angleAxis(40, axis::up) * angleAxis(30, axis::right) * angleAxis(50, axis::forward);
    EXPECT_NEAR(angleBetween(q, composed), 0.f, 1e-2f);
}

TEST(Euler, RoundTripsAndReadBackRange) {
    // Angles read back lie from 0 up to but not including 360: -10 returns as 350 and 370 as 10.
    struct Case {
        Vec3 in, out;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{0, 370, 0}, {0, 10, 0}},
        {{0, -90, 0}, {0, 270, 0}},
        {{45, 180, 0}, {45, 180, 0}},
        {{80, 0, 5}, {80, 0, 5}},
        {{0, 0, 359.5f}, {0, 0, 359.5f}},
    };
    for (const auto& c : cases) {
        Vec3 e = quatToEuler(eulerToQuat(c.in));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.f);
            EXPECT_LT(e[i], 360.f);
        }
        expectNear(e, c.out, 2e-2f);
    }
    // Any angles give the same rotation back, also at the gimbal poles.
    for (float x : {-90.f, -60.f, 0.f, 33.f, 90.f, 135.f})
        for (float y : {0.f, 77.f, 200.f})
            for (float z : {0.f, 45.f, 300.f}) {
                // At a pitch of 90 or -90, yaw and roll turn about the same axis, and 135, 0, 0 is
                // the same rotation as 45, 180, 180. The angles may therefore come back different,
                // so the rotations are compared.
                Quat q = euler(x, y, z);
                EXPECT_NEAR(angleBetween(q, eulerToQuat(quatToEuler(q))), 0.f, 0.1f) << x << " " << y << " " << z;
            }
}

TEST(MathHelpers, Table) {
    // The factor is held between 0 and 1, so 2 gives the end value and -1 the start.
    EXPECT_FLOAT_EQ(lerp(0.f, 10.f, 2.f), 10.f);
    EXPECT_FLOAT_EQ(lerp(0.f, 10.f, -1.f), 0.f);
    EXPECT_FLOAT_EQ(moveTowards(0.f, 10.f, 3.f), 3.f);
    // The step of 3 is cut to the 1 that remains.
    EXPECT_FLOAT_EQ(moveTowards(9.f, 10.f, 3.f), 10.f);
    // With length 2 the value runs up to 2 and back over a period of 4, so 3 and 5 both give 1.
    EXPECT_FLOAT_EQ(pingPong(3.f, 2.f), 1.f);
    EXPECT_FLOAT_EQ(pingPong(5.f, 2.f), 1.f);
    // The signed short way round: from 350 to 10 is 20 forward through 0, not 340 back.
    EXPECT_FLOAT_EQ(deltaAngle(350.f, 10.f), 20.f);
    EXPECT_FLOAT_EQ(deltaAngle(10.f, 350.f), -20.f);
    // 540 - 360 is 180, which stays positive, and -181 + 360 is 179.
    EXPECT_FLOAT_EQ(wrapAngle180(540.f), 180.f);
    EXPECT_FLOAT_EQ(wrapAngle180(-181.f), 179.f);
    // Infinity has no remainder, so 0 is the agreed result and no NaN gets out.
    EXPECT_FLOAT_EQ(wrapAngle360(std::numeric_limits<float>::infinity()), 0.f);
    EXPECT_FLOAT_EQ(wrapAngle360(1e30f), std::fmod(1e30f, 360.f) < 0 ? std::fmod(1e30f, 360.f) + 360 : std::fmod(1e30f, 360.f));
    // Look rotation: zero vector falls back to identity; up-parallel forward is still a valid rotation.
    EXPECT_NEAR(angleBetween(lookRotation(Vec3(0)), Quat(1, 0, 0, 0)), 0.f, 1e-3f);
    expectNear(lookRotation(axis::right) * axis::forward, axis::right);
    expectNear(lookRotation(axis::up) * axis::forward, axis::up);
}

TEST(MathHelpers, SmoothDampConvergesWithoutOvershoot) {
    // v carries the velocity from call to call, so it has to live outside the loop and start at
    // rest.
    float v = 0, x = 0;
    for (int i = 0; i < 200; ++i) {
        x = smoothDamp(x, 10.f, v, 0.3f, 0.02f);
        EXPECT_LE(x, 10.f + 1e-4f);
    }
    EXPECT_NEAR(x, 10.f, 1e-2f);
}

TEST(MathHelpers, PerlinNoiseIsSmoothAndBounded) {
    float prev = perlinNoise(0.f, 0.37f);
    for (int i = 1; i < 1000; ++i) {
        float n = perlinNoise(i * 0.01f, 0.37f);
        EXPECT_GE(n, 0.f);
        EXPECT_LE(n, 1.f);
        EXPECT_LT(std::abs(n - prev), 0.05f);
        prev = n;
    }
    // The noise repeats every 256 units along x: 257.5 - 256 = 1.5.
    EXPECT_FLOAT_EQ(perlinNoise(1.5f, 2.5f), perlinNoise(257.5f, 2.5f));
}

TEST(TransformTest, HierarchyConversionsAndLookAt) {
    Engine engine;
    GameObject* parent = engine.createObject("p");
    GameObject* child = engine.createObject("c", &parent->transform());
    Transform& p = parent->transform();
    Transform& c = child->transform();
    p.setPosition({10, 0, 0});
    p.setEulerAngles({0, 90, 0});
    c.setLocalPosition({0, 0, 2});
    // The parent's yaw of 90 turns local z into world x, so 10 + 2 = 12.
    expectNear(c.position(), {12, 0, 0});
    expectNear(c.forward(), axis::right);
    expectNear(p.inverseTransformPoint(c.position()), {0, 0, 2});
    expectNear(p.transformDirection(axis::forward), axis::right);
    // Reparenting keeps the world pose.
    c.setParent(nullptr);
    expectNear(c.position(), {12, 0, 0});
    expectNear(c.forward(), axis::right);
    c.setParent(&p);
    expectNear(c.localPosition(), {0, 0, 2});
    // Earlier setters may have raised the flag. Clearing it shows that moving the parent alone
    // marks the child as changed.
    c.setHasChanged(false);
    p.translate({0, 1, 0}, Transform::Space::World);
    EXPECT_TRUE(c.hasChanged());
    c.lookAt(Vec3(12, 1, 10));
    expectNear(c.forward(), {0, 0, 1});
    EXPECT_EQ(p.find("c"), &c);
    EXPECT_EQ(p.find("c/.."), &p);
    EXPECT_EQ(p.find("x"), nullptr);
    c.rotateAround(p.position(), axis::up, 90.f);
    // The offset from the parent is (2, 0, 0), and a yaw of 90 turns it to (0, 0, -2), which is
    // added to (10, 1, 0).
    expectNear(c.position(), {10, 1, -2});
}

}  // namespace
