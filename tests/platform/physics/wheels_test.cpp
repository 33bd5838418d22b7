// Wheel colliders: a four-wheel body stands on its springs, rolls under motor torque, stops under
// brake torque and turns with steering, on a box floor and on terrain.
#include <gtest/gtest.h>

#include "physics_test_util.h"

using namespace gw;
using namespace gw::testing;

namespace {

// The order of wheels matters: steer() turns the first two, which makeCar places at the front.
struct Car {
    GameObject* body = nullptr;
    Rigidbody* rb = nullptr;
    std::vector<WheelCollider*> wheels;  // front left, front right, rear left, rear right
    void motor(float t) {
        for (auto* w : wheels) w->motorTorque = t;
    }
    void brake(float t) {
        for (auto* w : wheels) w->brakeTorque = t;
    }
    void steer(float deg) {
        wheels[0]->steerAngle = deg;
        wheels[1]->steerAngle = deg;
    }
    // Signed speed along the body's own Z axis, so it turns negative when the car reverses.
    float forwardSpeed() const { return glm::dot(rb->velocity(), body->transform().forward()); }
};

// Builds a 1200 kg car whose wheels are child objects, 0.9 to each side and 1.4 ahead or behind.
// Springs, dampers and tyre curves keep their defaults, so these tests also cover those.
Car makeCar(Engine& e, const Vec3& pos) {
    Car car;
    car.body = e.createObject("Truck");
    car.body->transform().setPosition(pos);
    auto* hull = car.body->addComponent<BoxCollider>();
    hull->size = {2, 0.8f, 4};
    hull->center = {0, 0.3f, 0};
    car.rb = car.body->addComponent<Rigidbody>();
    car.rb->mass = 1200;
    car.rb->setCenterOfMass({0, -0.2f, 0});
    // Front pair first, left before right, as the wheels list expects.
    for (const Vec3& at : {Vec3(-0.9f, 0, 1.4f), Vec3(0.9f, 0, 1.4f), Vec3(-0.9f, 0, -1.4f), Vec3(0.9f, 0, -1.4f)}) {
        GameObject* w = e.createObject("Wheel", &car.body->transform());
        w->transform().setLocalPosition(at);
        auto* wc = w->addComponent<WheelCollider>();
        wc->radius = 0.4f;
        wc->suspensionDistance = 0.3f;
        car.wheels.push_back(wc);
    }
    return car;
}

class WheelsTest : public ::testing::TestWithParam<bool> {
protected:
    Engine engine;
    void SetUp() override {
        // Half of the 20 unit height above a base at -10 puts the surface at y = 0, level with the
        // top of the box floor, so both grounds share the same expected numbers.
        if (GetParam()) terrain(engine, {-200, -10, -200}, {400, 20, 400}, 129, 0.5f);  // ground at y = 0
        else box(engine, "Floor", {0, -0.5f, 0}, {400, 1, 400});
    }
};

TEST_P(WheelsTest, StandsOnItsSpringsAtTheTargetPosition) {
    Car car = makeCar(engine, {0, 0.9f, 0});
    run(engine, 3.f);
    for (auto* w : car.wheels) {
        ASSERT_TRUE(w->isGrounded());
        EXPECT_NEAR(w->suspensionTravel(), 0.5f, 0.05f);
        WheelHit hit;
        ASSERT_TRUE(w->getGroundHit(hit));
        EXPECT_NEAR(hit.point.y, 0.f, 1e-3f);
        // Each wheel carries a quarter of the weight, 1200 * 9.81 / 4 = 2943 N, within about 2
        // percent.
        EXPECT_NEAR(hit.force, 1200 * 9.81f / 4, 60.f);
        EXPECT_NE(hit.collider, nullptr);
        Vec3 p;
        Quat q;
        w->getWorldPose(p, q);
        EXPECT_NEAR(p.y, 0.4f, 0.02f);  // the wheel's centre, one radius above the ground
    }
    EXPECT_LT(glm::length(car.rb->velocity()), 0.05f);
    // Wrapped, because a slight tilt the other way could read as nearly 360 degrees.
    EXPECT_NEAR(wrapAngle180(car.body->transform().eulerAngles().x), 0.f, 0.5f);
}

TEST_P(WheelsTest, RollsUnderMotorTorqueAndStopsUnderBrake) {
    Car car = makeCar(engine, {0, 0.9f, 0});
    run(engine, 1.f);
    car.motor(600);
    run(engine, 4.f);
    const float speed = car.forwardSpeed();
    EXPECT_GT(speed, 5.f);
    EXPECT_GT(car.body->transform().position().z, 8.f);
    EXPECT_NEAR(car.body->transform().position().x, 0.f, 0.3f);  // straight on
    EXPECT_GT(car.wheels[0]->rpm(), 0.f);
    // Revolutions per minute times 2 pi / 60 gives radians per second, and times the 0.4 radius
    // the speed of the rim.
    EXPECT_NEAR(car.wheels[0]->rpm() * 2 * kPi / 60 * 0.4f, speed, 0.5f);  // rolling, little slip
    car.motor(0);
    car.brake(3000);
    const float zBrake = car.body->transform().position().z;
    run(engine, 6.f);
    EXPECT_LT(std::abs(car.forwardSpeed()), 0.05f);
    EXPECT_NEAR(car.wheels[0]->rpm(), 0.f, 0.5f);
    const float stopDist = car.body->transform().position().z - zBrake;
    EXPECT_GT(stopDist, 0.5f);
    // Stopping from v at 3 m/s^2 takes v^2 / 6, for example 6 m from 6 m/s; a shorter distance
    // means harder braking.
    EXPECT_LT(stopDist, speed * speed / (2 * 3.f));  // braked at more than 3 m/s^2
    // Reverse torque drives backwards.
    car.brake(0);
    // The brake has to be off first, as its 3000 would outweigh a motor torque of 600.
    car.motor(-600);
    run(engine, 2.f);
    EXPECT_LT(car.forwardSpeed(), -1.f);
}

TEST_P(WheelsTest, TurnsWithSteerAngle) {
    for (float steer : {20.f, -20.f}) {
        // A positive angle must turn the car towards positive yaw and a negative one the other
        // way. The car of each pass is destroyed at its end, so the second never meets the first.
        Car car = makeCar(engine, {steer * 2, 0.9f, 0});
        run(engine, 1.f);
        car.motor(400);
        car.steer(steer);
        run(engine, 3.f);
        const float yaw = wrapAngle180(car.body->transform().eulerAngles().y);
        if (steer > 0) {
            EXPECT_GT(yaw, 20.f);
        } else {
            EXPECT_LT(yaw, -20.f);
        }
        EXPECT_NEAR(wrapAngle180(car.body->transform().eulerAngles().z), 0.f, 5.f);  // no rolling over
        WheelHit hit;
        ASSERT_TRUE(car.wheels[0]->getGroundHit(hit));
        EXPECT_LT(std::abs(hit.sidewaysSlip), 0.3f);
        engine.destroyImmediate(car.body);
    }
}

INSTANTIATE_TEST_SUITE_P(Ground, WheelsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Terrain") : std::string("Box"); });

TEST(WheelCurveTest, FrictionCurveShape) {
    // In order: slip and value at the peak, slip and value of the sliding part, stiffness. The
    // peak gives 1 * 2 = 2 at slip 0.4, and far beyond 0.8 the curve stays at 0.5 * 2 = 1. The
    // sign of the slip does not matter, and 0.6 lies on the falling stretch between.
    WheelFrictionCurve c{0.4f, 1.f, 0.8f, 0.5f, 2.f};
    EXPECT_FLOAT_EQ(c.evaluate(0.f), 0.f);
    EXPECT_FLOAT_EQ(c.evaluate(0.4f), 2.f);
    EXPECT_FLOAT_EQ(c.evaluate(-0.4f), 2.f);
    EXPECT_FLOAT_EQ(c.evaluate(5.f), 1.f);
    EXPECT_GT(c.evaluate(0.6f), 1.f);
    EXPECT_LT(c.evaluate(0.6f), 2.f);
}

}  // namespace

namespace {

// A truck on rolling hills: it climbs and comes down without flipping, and parks on a slope.
TEST(WheelsTerrainTest, DrivesOverHillsAndParksOnASlope) {
    Engine engine;
    GameObject* go = engine.createObject("Hills");
    // Centres the 256 unit square on the origin; 129 samples make 128 intervals of 2 units.
    go->transform().setPosition({-128, 0, -128});
    auto data = std::make_shared<TerrainData>(129, 129, 128, 128, 1, Vec3(256, 20, 256));
    HeightBlock b(129, 129);
    // Waves 3 m high, about 100 m long (slopes up to 10 degrees), with bumps of 0.4 m on top.
    for (int z = 0; z < 129; ++z)
        for (int x = 0; x < 129; ++x) b.at(z, x) = 0.3f + 0.15f * std::sin(z * 0.12f) + 0.02f * perlinNoise(x * 0.3f, z * 0.3f);
    data->setHeights(0, 0, b);
    Terrain* t = go->addComponent<Terrain>();
    t->setTerrainData(data);
    go->addComponent<TerrainCollider>();

    Car car = makeCar(engine, {0, t->worldHeight({0, 0, -110}) + 1.f, -110});
    run(engine, 1.f);
    car.motor(400);
    float minUp = 1;
    // Stepped one at a time so that the worst tilt along the way is caught, not just the final
    // one.
    for (int i = 0; i < 200; ++i) {
        engine.step(engine.time().fixedDeltaTime);
        minUp = std::min(minUp, car.body->transform().up().y);
    }
    EXPECT_GT(car.body->transform().position().z, -60.f);
    // An up.y of 0.8 is a tilt of about 37 degrees, well above the 10 degrees of the hills
    // themselves.
    EXPECT_GT(minUp, 0.8f);  // never close to rolling over
    EXPECT_NEAR(car.body->transform().position().x, 0.f, 3.f);
    engine.destroyImmediate(car.body);

    // Parked with the brakes on where the slope is steepest (about 10 degrees), it stays put.
    const Vec3 spot(0, 0, -128 + 2 * kPi / 0.12f * 2);
    // The spot is one full wave in from the terrain's edge: 2 pi / 0.12 = 52.4 samples of 2 units,
    // so z is about -23.3. There the sine crosses zero going up, its steepest point.
    Car parked = makeCar(engine, {spot.x, t->worldHeight(spot) + 1.f, spot.z});
    parked.brake(4000);
    // Lets the car drop onto its springs before the resting position is taken.
    run(engine, 2.f);
    const Vec3 at = parked.body->transform().position();
    run(engine, 4.f);
    EXPECT_LT(glm::length(parked.body->transform().position() - at), 0.05f);
    // Confirms that the car really stood on a slope; on level ground the check above would prove
    // little.
    EXPECT_GT(angle(t->sampleNormal(at), Vec3(0, 1, 0)), 7.f);
}

}  // namespace
