// Tyre and brake of the wheel collider on heavy vehicles at the engine's 0.035 s step: drive from
// rest on the default tyre curves without wheelspin, a brake holds the motor back and holds a truck
// on a slope, a locked wheel reads its slip.
#include <gtest/gtest.h>

#include <cmath>

#include "physics_test_util.h"

using namespace gw;
using namespace gw::testing;

namespace {

constexpr float kRadius = 0.55f;

// A three-axle truck: steered front axle at +3 m, driven rear axles at -1.5 and -3 m. Springs and
// dampers scale with the load on each wheel; the tyres keep their default friction curves.
struct Truck {
    GameObject* body = nullptr;
    Rigidbody* rb = nullptr;
    std::vector<WheelCollider*> wheels;  // FL, FR, then the rear axles left/right
    std::vector<WheelCollider*> driven() const { return {wheels.begin() + 2, wheels.end()}; }
    float forwardSpeed() const { return glm::dot(rb->velocity(), body->transform().forward()); }
    void motor(float perWheel) {
        for (auto* w : driven()) w->motorTorque = perWheel;
    }
    void brake(float t) {
        for (auto* w : wheels) w->brakeTorque = t;
    }
};

Truck makeTruck(Engine& e, float mass, float wheelMass, const Vec3& pos, const Quat& rot = Quat(1, 0, 0, 0)) {
    Truck tr;
    tr.body = e.createObject("Truck");
    tr.body->setActive(false);
    tr.body->transform().setPosition(pos);
    tr.body->transform().setRotation(rot);
    auto* hull = tr.body->addComponent<BoxCollider>();
    hull->size = {2.4f, 1.2f, 8.f};
    hull->center = {0, 0.9f, 0};  // a metre above the ground at rest
    tr.rb = tr.body->addComponent<Rigidbody>();
    tr.rb->mass = mass;
    tr.rb->setCenterOfMass({0, 0.4f, -0.5f});  // over the middle of the axles
    const float share = mass / 6.f;
    for (float z : {3.f, -1.5f, -3.f})
        for (float x : {-1.1f, 1.1f}) {
            GameObject* w = e.createObject("Wheel", &tr.body->transform());
            w->transform().setLocalPosition({x, 0, z});
            auto* wc = w->addComponent<WheelCollider>();
            wc->radius = kRadius;
            wc->mass = wheelMass;
            wc->suspensionDistance = 0.3f;
            wc->suspensionSpring.spring = 60.f * share;
            wc->suspensionSpring.damper = 6.f * share;
            tr.wheels.push_back(wc);
        }
    tr.body->setActive(true);
    return tr;
}

// Flat ground with its top face at y = 0, or tilted by `slope` degrees about X (uphill is +Z).
GameObject* ground(Engine& e, float slope = 0) {
    GameObject* g = box(e, "Ground", {0, -1, 0}, {600, 2, 600});
    g->transform().setEulerAngles({-slope, 0, 0});
    return g;
}

struct HeavyCase {
    float mass, wheelMass;
};

class HeavyTruckTest : public ::testing::TestWithParam<HeavyCase> {
protected:
    Engine engine;
    void SetUp() override { Log::setEcho(false); }
    void TearDown() override { Log::setEcho(true); }
};

// Torque for 1.5 m/s^2 needs about a quarter of the driven tyres' grip: they must roll, not spin,
// although one step of that torque would spin a bare wheel up by tens of rad/s.
TEST_P(HeavyTruckTest, AcceleratesFromRestWithoutWheelspinAndStopsOnItsBrakes) {
    const HeavyCase c = GetParam();
    ground(engine);
    Truck tr = makeTruck(engine, c.mass, c.wheelMass, {0, 0.75f, 0});
    run(engine, 2.f);
    for (auto* w : tr.wheels) {
        ASSERT_TRUE(w->isGrounded());
        EXPECT_NEAR(w->suspensionTravel(), 0.5f, 0.1f);
    }
    EXPECT_LT(glm::length(tr.rb->velocity()), 0.05f);

    const float accel = 1.5f;
    tr.motor(accel * c.mass * kRadius / 4.f);
    const float dt = engine.time().fixedDeltaTime;
    int slidingSteps = 0;
    float worstSlip = 0;
    const int steps = static_cast<int>(6.f / dt);
    for (int i = 0; i < steps; ++i) {
        engine.step(dt);
        bool sliding = false;
        for (auto* w : tr.driven()) {
            WheelHit hit;
            ASSERT_TRUE(w->getGroundHit(hit));
            worstSlip = std::max(worstSlip, std::abs(hit.forwardSlip));
            sliding |= std::abs(hit.forwardSlip) > w->forwardFriction.extremumSlip;
        }
        slidingSteps += sliding;
    }
    EXPECT_LE(slidingSteps, 2) << "worst slip " << worstSlip;
    const float speed = tr.forwardSpeed();
    EXPECT_GT(speed, 0.85f * accel * 6.f);
    EXPECT_LT(speed, 1.05f * accel * 6.f);
    // Rolling: the wheels' rim speed matches the ground.
    EXPECT_NEAR(tr.wheels[4]->rpm() * 2 * kPi / 60 * kRadius, speed, 0.05f * speed);
    EXPECT_NEAR(tr.body->transform().position().x, 0.f, 0.2f);
    EXPECT_GT(tr.body->transform().up().y, 0.99f);

    tr.motor(0);
    tr.brake(0.6f * c.mass * kRadius);  // more than the tyres can pass: they lock
    run(engine, 5.f);
    EXPECT_LT(std::abs(tr.forwardSpeed()), 0.02f);
    for (auto* w : tr.wheels) EXPECT_LT(std::abs(w->rpm()), 0.5f);  // stopped (the body may still rock a little)
    for (auto* w : tr.wheels) EXPECT_NEAR(w->suspensionTravel(), 0.5f, 0.1f);  // settled, not bouncing
    EXPECT_GT(tr.body->transform().up().y, 0.99f);
}

INSTANTIATE_TEST_SUITE_P(MassAndWheel, HeavyTruckTest,
                         ::testing::Values(HeavyCase{8000, 20}, HeavyCase{8000, 60}, HeavyCase{30000, 20},
                                           HeavyCase{30000, 60}),
                         [](const auto& info) {
                             return std::to_string(int(info.param.mass / 1000)) + "t_" +
                                    std::to_string(int(info.param.wheelMass)) + "kg";
                         });

// The brake takes hold of the wheel before the tyre does: torque it can hold never reaches the
// ground; only what exceeds it drives.
TEST(WheelBrakeTest, BrakeHoldsTheMotorBackAndOnlyTheExcessDrives) {
    struct Case {
        float motor, brake;
        bool moves;
    };
    for (const Case& k : {Case{3000, 6000, false}, Case{3000, 3500, false}, Case{6000, 3000, true}}) {
        Engine engine;
        Log::setEcho(false);
        ground(engine);
        Truck tr = makeTruck(engine, 12000, 40, {0, 0.75f, 0});
        run(engine, 1.f);
        const Vec3 start = tr.body->transform().position();
        for (auto* w : tr.driven()) {
            w->motorTorque = k.motor;
            w->brakeTorque = k.brake;
        }
        run(engine, 3.f);
        const float moved = glm::length(tr.body->transform().position() - start);
        if (k.moves) {
            EXPECT_GT(moved, 1.f) << k.motor << " against " << k.brake;
            EXPECT_GT(tr.wheels[2]->rpm(), 0.f);
        } else {
            EXPECT_LT(moved, 0.005f) << k.motor << " against " << k.brake;
            for (auto* w : tr.driven()) EXPECT_LT(std::abs(w->rpm()), 0.5f);
        }
        Log::setEcho(true);
    }
}

// A locked wheel on a moving truck slides: its slip reads about -1 (the ground passes under a
// still wheel), not the 0 of a wheel that rolls.
TEST(WheelBrakeTest, LockedWheelReportsItsSlip) {
    Engine engine;
    ground(engine);
    Truck tr = makeTruck(engine, 8000, 40, {0, 0.75f, 0});
    run(engine, 1.f);
    tr.rb->setVelocity(tr.body->transform().forward() * 15.f);
    for (auto* w : tr.wheels) w->brakeTorque = 30000;
    const float dt = engine.time().fixedDeltaTime;
    int slid = 0;
    for (int i = 0; i < 40 && tr.forwardSpeed() > 3.f; ++i) {
        engine.step(dt);
        for (auto* w : tr.wheels) {
            WheelHit hit;
            ASSERT_TRUE(w->getGroundHit(hit));
            EXPECT_EQ(w->rpm(), 0.f);
            EXPECT_LT(hit.forwardSlip, -0.9f);
            EXPECT_GE(hit.forwardSlip, -1.01f);
            EXPECT_LT(std::abs(hit.sidewaysSlip), 0.05f);
        }
        ++slid;
    }
    EXPECT_GT(slid, 10);
    // Sliding tyres brake at their sliding grip (asymptote 0.5 of the load): about 4.9 m/s^2.
    EXPECT_NEAR(tr.forwardSpeed(), 15.f - 0.5f * 9.81f * slid * dt, 1.f);
    // Released, the wheels roll again and read no slip.
    for (auto* w : tr.wheels) w->brakeTorque = 0;
    run(engine, 0.5f);
    WheelHit hit;
    ASSERT_TRUE(tr.wheels[0]->getGroundHit(hit));
    EXPECT_LT(std::abs(hit.forwardSlip), 0.05f);
}

// Only the rearmost axle braked (2 of 6 wheels) on a 10 degree slope holds a 30 t truck, facing up
// or down the hill.
TEST(WheelBrakeTest, OneBrakedAxleHoldsAHeavyTruckOnASlope) {
    for (float yaw : {0.f, 180.f}) {
        Engine engine;
        GameObject* g = ground(engine, 10.f);
        const Transform& gt = g->transform();
        Truck tr = makeTruck(engine, 30000, 60, gt.transformPoint({0, 1, 0}) + gt.up() * 0.75f,
                             gt.rotation() * angleAxis(yaw, axis::up));
        tr.wheels[4]->brakeTorque = tr.wheels[5]->brakeTorque = 40000;
        run(engine, 2.f);
        const Vec3 start = tr.body->transform().position();
        run(engine, 5.f);
        EXPECT_LT(glm::length(tr.body->transform().position() - start), 0.01f) << "yaw " << yaw;
        EXPECT_LT(glm::length(tr.rb->velocity()), 0.005f) << "yaw " << yaw;
        // Released, it rolls away.
        tr.wheels[4]->brakeTorque = tr.wheels[5]->brakeTorque = 0;
        run(engine, 2.f);
        EXPECT_GT(glm::length(tr.body->transform().position() - start), 1.f) << "yaw " << yaw;
    }
}

}  // namespace
