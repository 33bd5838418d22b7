// A small four-wheel car built in code on a flat box ground: the drivetrain, controller and dynamics
// working on real wheel colliders.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/drivetrain.h"
#include "platform/vehicles/skid_marks.h"
#include "platform/vehicles/vehicle_dynamics.h"

using namespace gw;

namespace {

constexpr float kDt = 0.035f;
constexpr float kWheelRadius = 0.33f;

// The game side: whatever the test sets is what the driver asks for.
struct TestCar : CarController {
    CarInput want;
    bool holdGear = true;  // hand the present gear back unless the test asks for one
    int hookCalls = 0;
    void onInput(CarInput& in) override {
        ++hookCalls;
        int present = in.targetGear;
        in = want;
        if (holdGear) in.targetGear = present;
    }
};

class CarTest : public ::testing::Test {
protected:
    Engine engine;
    GameObject* ground = nullptr;
    GameObject* carObj = nullptr;
    TestCar* car = nullptr;
    Drivetrain* drive = nullptr;
    Rigidbody* body = nullptr;
    VehicleDynamics* dynamics = nullptr;

    void SetUp() override {
        Log::setEcho(false);
        PhysicsWorld::of(engine);
    }
    void TearDown() override { Log::setEcho(true); }

    // A flat ground, tilted by `slopeDegrees` about X (the car faces up the slope).
    void makeGround(float slopeDegrees = 0) {
        ground = engine.createObject("ground");
        auto* box = ground->addComponent<BoxCollider>();
        box->size = {400, 2, 400};
        ground->transform().setPosition({0, -1, 0});
        ground->transform().setEulerAngles({-slopeDegrees, 0, 0});
    }

    // 1200 kg, wheels 0.33 m at the corners of a 1.6 x 2.6 m rectangle, four-wheel drive.
    void makeCar(const std::function<void(Drivetrain&)>& tune = {}) {
        carObj = engine.createObject("car");
        carObj->setActive(false);
        carObj->transform().setPosition({0, 0.45f, 0});
        if (ground) {
            // Stand on the (possibly tilted) ground: along its up axis from its top face.
            Transform& g = ground->transform();
            carObj->transform().setPosition(g.transformPoint({0, 1, 0}) + g.up() * 0.05f);
            carObj->transform().setRotation(g.rotation());
        }
        body = carObj->addComponent<Rigidbody>();
        body->mass = 1200;
        body->angularDrag = 0.5f;
        auto* hull = carObj->addComponent<BoxCollider>();
        hull->center = {0, 0.55f, 0};
        hull->size = {1.7f, 0.6f, 4.0f};
        drive = carObj->addComponent<Drivetrain>();
        if (tune) tune(*drive);
        car = carObj->addComponent<TestCar>();
        car->useCenterOfMass = true;
        car->centerOfMass = {0, 0.2f, 0};
        car->throttlePressTime = car->throttleReleaseTime = 0;
        car->brakePressTime = car->brakeReleaseTime = 0;
        car->steerPressTime = car->steerReleaseTime = 0;
        const Vec3 corners[4] = {{-0.8f, 0.4f, 1.3f}, {0.8f, 0.4f, 1.3f}, {-0.8f, 0.4f, -1.3f}, {0.8f, 0.4f, -1.3f}};
        const char* names[4] = {"FL", "FR", "RL", "RR"};
        for (int i = 0; i < 4; ++i) {
            GameObject* w = engine.createObject(names[i], &carObj->transform());
            w->transform().setLocalPosition(corners[i]);
            auto* wc = w->addComponent<WheelCollider>();
            wc->radius = kWheelRadius;
            wc->suspensionDistance = 0.2f;
            CarWheel cw;
            cw.collider = wc;
            cw.steer = i < 2;
            cw.drive = true;  // four-wheel drive: full throttle in first gear stays within grip
            cw.handbrake = i >= 2;
            car->wheels.push_back(cw);
        }
        dynamics = carObj->addComponent<VehicleDynamics>();
        carObj->setActive(true);
    }

    void run(float seconds) {
        for (int i = 0, n = int(std::lround(seconds / kDt)); i < n; ++i) engine.step(kDt);
    }
    // Runs until `done` holds or the time is up; returns the seconds it took (or -1).
    float runUntil(float seconds, const std::function<bool()>& done) {
        for (int i = 0, n = int(std::lround(seconds / kDt)); i < n; ++i) {
            engine.step(kDt);
            if (done()) return (i + 1) * kDt;
        }
        return -1;
    }
    // Road speed that an engine speed gives in a gear, without slip.
    float roadSpeed(float rpm, int gear) const {
        return rpm / (drive->gearRatio(gear) * drive->finalRatio) * 2.f * kPi / 60.f * kWheelRadius;
    }
};

TEST_F(CarTest, AutomaticFromRestShiftsIntoSecondGearAtASpeedThatFitsTheRatios) {
    makeGround();
    makeCar();
    run(1.0f);  // settle on the springs
    ASSERT_TRUE(drive->engineOn());
    EXPECT_LT(drive->velocity(), 0.2f);
    EXPECT_GT(car->hookCalls, 0);

    car->holdGear = false;
    car->want.targetGear = 2;  // first gear, as the game's adapter does at standstill
    car->want.throttle = 1;
    run(0.1f);
    car->holdGear = true;
    EXPECT_EQ(drive->gear(), 2);

    float speedAtShift = -1;
    float took = runUntil(20.f, [&] {
        if (drive->gear() == 3 && speedAtShift < 0) speedAtShift = drive->velocity();
        return drive->gear() == 3;
    });
    ASSERT_GT(took, 0.f) << "never left first gear; speed " << drive->velocity() << " rpm " << drive->rpm();
    // It shifts at the up-shift point of first gear: speed and engine speed agree through the ratios.
    EXPECT_NEAR(speedAtShift, roadSpeed(drive->shiftUpRpm, 2), 0.15f * roadSpeed(drive->shiftUpRpm, 2));
    EXPECT_GT(carObj->transform().position().z, 10.f);  // forward is +Z

    // A little later, in second gear with the clutch closed, revolutions and speed still fit.
    run(1.0f);
    EXPECT_EQ(drive->gear(), 3);
    EXPECT_FALSE(drive->clutchSlipping());
    EXPECT_NEAR(drive->velocity(), roadSpeed(drive->rpm(), 3), 0.1f * drive->velocity());
    EXPECT_LE(drive->rpm(), drive->maxRpm);
}

TEST_F(CarTest, HookRequestsReachTheDrivetrainAndABadGearIsReportedOnce) {
    makeGround();
    makeCar([](Drivetrain& d) { d.startRunning = false; });
    run(0.2f);
    EXPECT_FALSE(drive->engineOn());
    car->want.startEngine = true;
    run(0.1f);
    EXPECT_TRUE(drive->cranking() || drive->engineOn());
    car->want.startEngine = false;
    run(1.f);
    EXPECT_TRUE(drive->engineOn());

    LogCapture log;
    car->holdGear = false;
    car->want.targetGear = 9;  // an H-shifter gate the gearbox does not have, held for many frames
    run(0.5f);
    EXPECT_EQ(drive->gear(), 1);
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    car->want.targetGear = 3;
    run(0.1f);
    EXPECT_EQ(drive->gear(), 3);
    EXPECT_EQ(car->lastInput().targetGear, 3);
    // Brakes and handbrake reach the wheels in the next physics step (no smoothing times set here).
    car->want.brake = 0.5f;
    car->want.handbrake = 1;
    run(2 * 0.035f);
    EXPECT_FLOAT_EQ(car->wheels[0].collider->brakeTorque, 0.5f * car->brakeTorque);
    EXPECT_FLOAT_EQ(car->wheels[2].collider->brakeTorque, 0.5f * car->brakeTorque + car->handbrakeTorque);
}

TEST_F(CarTest, ReverseMovesBackwards) {
    makeGround();
    makeCar();
    run(0.5f);
    car->holdGear = false;
    car->want.targetGear = 0;
    car->want.throttle = 0.6f;
    run(3.f);
    EXPECT_EQ(drive->gear(), 0);  // the automatic never leaves reverse by itself
    EXPECT_LT(car->forwardSpeed(), -1.f);
    EXPECT_LT(carObj->transform().position().z, -1.f);
    EXPECT_GT(drive->velocity(), 1.f);  // a speed, not a direction
    EXPECT_NEAR(drive->velocity(), -car->forwardSpeed(), 0.3f);
}

TEST_F(CarTest, ManualDrivetrainStallsWhenTheClutchIsDroppedAtIdleUnderLoad) {
    makeGround();
    makeCar([](Drivetrain& d) {
        d.automatic = false;
        d.autoClutch = false;
        d.canStall = true;
    });
    car->want.clutch = 1;  // pedal down
    car->want.handbrake = 1;
    run(0.5f);
    car->holdGear = false;
    car->want.targetGear = 2;
    run(0.5f);
    ASSERT_TRUE(drive->engineOn());
    EXPECT_NEAR(drive->rpm(), drive->idleRpm, 150.f);

    car->want.clutch = 0;  // dropped, no throttle, handbrake on
    run(1.0f);
    EXPECT_FALSE(drive->engineOn());
    EXPECT_TRUE(drive->stalled());
    EXPECT_LT(drive->rpm(), 100.f);  // what the game's stall test looks for
    EXPECT_LT(glm::length(carObj->transform().position()), 0.5f);

    // The starter brings it back with the clutch pressed.
    car->want.clutch = 1;
    car->want.startEngine = true;
    runUntil(2.f, [&] { return drive->engineOn(); });
    car->want.startEngine = false;
    run(0.5f);
    EXPECT_TRUE(drive->engineOn());
    EXPECT_GT(drive->rpm(), 500.f);
}

TEST_F(CarTest, HandbrakeHoldsOnASlope) {
    makeGround(10.f);
    makeCar();
    for (CarWheel& w : car->wheels) w.handbrake = true;  // a parking brake on both axles
    car->want.handbrake = 1;
    run(0.5f);
    const Vec3 start = carObj->transform().position();
    run(4.f);
    // Held, not creeping: well under a centimetre in four seconds.
    EXPECT_LT(glm::length(carObj->transform().position() - start), 0.01f);
    EXPECT_LT(drive->velocity(), 0.005f);

    car->want.handbrake = 0;
    run(3.f);
    EXPECT_GT(glm::length(carObj->transform().position() - start), 1.f);
}

// The common layout: the handbrake on the rear wheels only. Two locked wheels carry the whole car's
// pull down the slope (tan 10 degrees is far below the tyres' grip); the free front wheels do not.
TEST_F(CarTest, RearHandbrakeHoldsOnASlope) {
    makeGround(10.f);
    makeCar();
    car->want.handbrake = 1;
    run(0.5f);
    const Vec3 start = carObj->transform().position();
    run(4.f);
    EXPECT_LT(glm::length(carObj->transform().position() - start), 0.01f);
    EXPECT_LT(drive->velocity(), 0.005f);
    EXPECT_EQ(car->wheels[2].collider->rpm(), 0.f);
    EXPECT_EQ(car->wheels[0].collider->brakeTorque, 0.f);  // the hold is the rear wheels'
}

TEST_F(CarTest, SteeringTurnsTheFrontWheelsAndLockedWheelsLeaveSkidMarks) {
    makeGround();
    makeCar();
    car->steerPressTime = 0.5f;
    car->want.steering = 1;
    run(0.035f * 4);
    EXPECT_GT(car->steering(), 0.2f);
    EXPECT_LT(car->steering(), 0.4f);
    run(0.5f);
    EXPECT_FLOAT_EQ(car->steering(), 1.f);
    EXPECT_FLOAT_EQ(car->wheels[0].collider->steerAngle, car->maxSteerAngle);
    EXPECT_FLOAT_EQ(car->wheels[2].collider->steerAngle, 0.f);
    car->want.steering = 0;
    run(0.5f);

    car->holdGear = false;
    car->want.targetGear = 2;
    car->want.throttle = 1;
    run(0.1f);
    car->holdGear = true;
    runUntil(15.f, [&] { return drive->velocity() > 12.f; });
    ASSERT_GT(drive->velocity(), 12.f);
    EXPECT_FALSE(dynamics->anySkidding());
    const int before = dynamics->skidMarks()->count();

    car->want.throttle = 0;
    car->want.brake = 1;
    run(0.5f);
    EXPECT_TRUE(dynamics->anySkidding());
    SkidMarks* marks = dynamics->skidMarks();
    EXPECT_GT(marks->count(), before + 4);
    EXPECT_LE(marks->count(), marks->capacity);
    // Each wheel draws its own trail on the ground.
    int joined = 0;
    for (int i = 0; i < marks->count(); ++i) {
        EXPECT_NEAR(marks->at(i).position.y, dynamics->markLift, 0.05f);
        if (marks->joinedTo(i) >= 0) ++joined;
    }
    EXPECT_GT(joined, 0);
}

}  // namespace
