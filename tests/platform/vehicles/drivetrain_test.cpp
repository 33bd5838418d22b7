/*
 * Steps a drivetrain without a car body or wheel colliders: a test hands in throttle, clutch pedal
 * and wheel speed, then reads back gear, engine speed and wheel torque. Gear numbers are table
 * indices, with reverse at 0, neutral at 1, first gear at 2 and the default top gear at 6. Wheel
 * speed is an input, so the gearbox test that needs a moving car computes it from a simple point
 * mass. The last test checks the smoothing of control inputs, which needs no engine.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/vehicles/car_input.h"
#include "platform/vehicles/drivetrain.h"

using namespace gw;

namespace {

constexpr float kDt = 0.035f;

class DrivetrainTest : public ::testing::Test {
protected:
    Engine engine;
    Drivetrain* dt = nullptr;
    void SetUp() override { dt = engine.createObject("car")->addComponent<Drivetrain>(); }

    // Calls step() directly rather than through the engine and holds the same input throughout; 30
    // steps are 1.05 s.
    void run(int steps, DrivetrainInput in) {
        for (int i = 0; i < steps; ++i) dt->step(in, kDt);
    }
};

TEST_F(DrivetrainTest, GearsOutsideTheTableAreRefused) {
    LogCapture log;
    EXPECT_EQ(dt->gear(), 1);
    EXPECT_EQ(dt->topGear(), 6);
    // Valid indices are 0 to topGear(), so -1 and 7 lie just outside either end. A refused request
    // must leave the present gear in place.
    for (int bad : {-1, 7, 100}) {
        EXPECT_FALSE(dt->shiftTo(bad)) << bad;
        EXPECT_EQ(dt->gear(), 1);
    }
    EXPECT_TRUE(log.contains("not in the gear table"));
    EXPECT_TRUE(dt->shiftTo(0));
    EXPECT_EQ(dt->gear(), 0);
    EXPECT_LT(dt->gearRatio(0), 0.f);
    EXPECT_EQ(dt->gearRatio(1), 0.f);
    EXPECT_TRUE(dt->shiftTo(6));
    EXPECT_EQ(dt->gear(), 6);
}

TEST_F(DrivetrainTest, BadTuningAndInputsAreReportedAndHarmless) {
    LogCapture log;
    // With no table even gear 0, which is otherwise valid, has no ratio, so the shift to it
    // further down must be refused as well.
    dt->gearRatios.clear();
    DrivetrainInput in;
    // A NaN that got into the engine speed would carry over into later steps, which is why rpm()
    // is checked for being finite afterwards.
    in.throttle = NAN;
    in.wheelRpm = INFINITY;
    in.clutchPedal = NAN;
    EXPECT_EQ(dt->step(in, kDt), 0.f);
    EXPECT_TRUE(log.contains("gear table needs"));
    EXPECT_FALSE(dt->shiftTo(0));
    EXPECT_TRUE(std::isfinite(dt->rpm()));
    EXPECT_EQ(dt->step({}, 0.f), 0.f);   // no time, no change
    EXPECT_EQ(dt->step({}, -1.f), 0.f);
    // Velocity is kept as a speed without direction: -3 is stored as 3, and NaN as 0.
    dt->setVelocity(-3.f);
    EXPECT_EQ(dt->velocity(), 3.f);
    dt->setVelocity(NAN);
    EXPECT_EQ(dt->velocity(), 0.f);
}

TEST_F(DrivetrainTest, ReverseDrivesBackwardsWhateverTheSignOfItsRatio) {
    dt->gearRatios[0] = 3.5f;  // written positive in a template
    EXPECT_FLOAT_EQ(dt->gearRatio(0), -3.5f);
    dt->shiftTo(0);
    DrivetrainInput in;
    in.throttle = 1;
    run(40, in);
    EXPECT_LT(dt->wheelTorque(), 0.f);
}

TEST_F(DrivetrainTest, TorqueCurveFollowsPowerAndTorqueAndKeepsTheInitialValues) {
    engine.step(kDt);  // start: the initial values are taken
    EXPECT_NEAR(dt->torqueAt(dt->maxTorqueRpm), dt->maxTorque, 1e-3f);
    EXPECT_NEAR(dt->powerAt(dt->maxPowerRpm), dt->maxPower, 0.5f);
    EXPECT_LT(dt->torqueAt(dt->idleRpm), dt->maxTorque);
    EXPECT_EQ(dt->torqueAt(0), 0.f);
    EXPECT_LT(dt->powerAt(dt->maxRpm), dt->maxPower);

    // Damage lowers power at run time; the curve follows and the build values stay known.
    dt->maxPower = 50;
    dt->maxTorque = 100;
    // The curve follows the current fields with no rebuild call, while the initial values stay as
    // they were taken in the engine step above.
    EXPECT_NEAR(dt->torqueAt(dt->maxTorqueRpm), 100.f, 1e-3f);
    EXPECT_NEAR(dt->powerAt(dt->maxPowerRpm), 50.f, 0.5f);
    EXPECT_FLOAT_EQ(dt->initialMaxPower(), 110.f);
    EXPECT_FLOAT_EQ(dt->initialMaxTorque(), 230.f);
    dt->restorePower();
    EXPECT_FLOAT_EQ(dt->maxPower, 110.f);
    EXPECT_FLOAT_EQ(dt->maxTorque, 230.f);
}

TEST_F(DrivetrainTest, IdlesAndHoldsTheRevLimitInNeutral) {
    run(60, {});
    EXPECT_TRUE(dt->engineOn());
    EXPECT_NEAR(dt->rpm(), dt->idleRpm, 120.f);
    DrivetrainInput in;
    in.throttle = 1;
    // The peak over the whole run is kept, because the final reading alone would miss an earlier
    // overshoot of the limit.
    float highest = 0;
    for (int i = 0; i < 200; ++i) {
        dt->step(in, kDt);
        highest = std::max(highest, dt->rpm());
    }
    EXPECT_GT(highest, dt->maxRpm - 300.f);
    EXPECT_LT(highest, dt->maxRpm + 400.f);
    EXPECT_EQ(dt->wheelTorque(), 0.f);  // neutral passes nothing on
}

TEST_F(DrivetrainTest, ManualClutchReleasedAtIdleAgainstHeldWheelsStalls) {
    dt->autoClutch = false;
    dt->automatic = false;
    // A stall needs this flag and a manual clutch together; the next test shows the engine
    // surviving when either condition is missing.
    dt->canStall = true;
    dt->shiftTo(2);
    DrivetrainInput in;
    in.clutchPedal = 1;  // pressed
    // The pressed clutch separates the engine from the wheels, so it goes on idling although first
    // gear is in.
    run(30, in);
    EXPECT_TRUE(dt->engineOn());
    EXPECT_NEAR(dt->rpm(), dt->idleRpm, 120.f);
    in.clutchPedal = 0;  // dropped, wheels held by the brakes
    in.wheelRpm = 0;
    run(30, in);
    EXPECT_FALSE(dt->engineOn());
    EXPECT_TRUE(dt->stalled());
    EXPECT_LT(dt->rpm(), 100.f);
    EXPECT_EQ(dt->gear(), 2);
}

TEST_F(DrivetrainTest, WithoutStallingOrWithTheAutomaticClutchTheEngineKeepsRunning) {
    struct Case {
        bool autoClutch, canStall;
    };
    // The first case has a manual clutch with stalling forbidden, the second allows stalling but
    // leaves the clutch to the automatic. Each case builds its own engine and drivetrain, so no
    // state carries over between them.
    for (Case c : {Case{false, false}, Case{true, true}}) {
        Engine e;
        auto* d = e.createObject("car")->addComponent<Drivetrain>();
        d->autoClutch = c.autoClutch;
        d->canStall = c.canStall;
        d->automatic = false;
        d->shiftTo(2);
        DrivetrainInput in;
        for (int i = 0; i < 60; ++i) d->step(in, kDt);
        EXPECT_TRUE(d->engineOn()) << c.autoClutch;
        EXPECT_GE(d->rpm(), d->stallRpm) << c.autoClutch;
        if (c.autoClutch) {
            // Open at idle; closing with revs passes torque on.
            EXPECT_LT(d->clutchEngagement(), 0.2f);
            in.throttle = 1;
            for (int i = 0; i < 20; ++i) d->step(in, kDt);
            EXPECT_GT(d->wheelTorque(), 0.f);
        }
    }
}

TEST_F(DrivetrainTest, StarterCranksAStoppedEngineUntilItCatches) {
    dt->startRunning = false;
    run(5, {});
    EXPECT_FALSE(dt->engineOn());
    EXPECT_EQ(dt->rpm(), 0.f);
    // This only begins the cranking. The engine catches during the steps that follow, and cranking
    // must then end by itself.
    dt->startEngine();
    EXPECT_TRUE(dt->cranking());
    run(60, {});
    EXPECT_TRUE(dt->engineOn());
    EXPECT_FALSE(dt->cranking());
    EXPECT_NEAR(dt->rpm(), dt->idleRpm, 150.f);
    dt->stopEngine();
    // Gives the revolutions 3.5 s to run down; anything below 1 counts as stopped.
    run(100, {});
    EXPECT_FALSE(dt->engineOn());
    EXPECT_LT(dt->rpm(), 1.f);
}

// A point mass on driven wheels: enough to see the automatic gearbox work through its gears.
TEST_F(DrivetrainTest, AutomaticShiftsUpThroughTheGearsWithoutHunting) {
    const float mass = 1200, radius = 0.33f;
    dt->shiftTo(2);
    float speed = 0;
    int shifts = 0, last = dt->gear();
    DrivetrainInput in;
    in.throttle = 1;
    // 1200 steps of 0.035 s make 42 s of driving.
    for (int i = 0; i < 30 * 40; ++i) {
        // Road speed to wheel revolutions per minute, assuming no slip: 10 m/s on a 0.33 m radius
        // gives about 289.
        in.wheelRpm = speed / radius * 60.f / (2 * kPi);
        float torque = dt->step(in, kDt);
        float drag = 0.4f * speed * speed + 150.f;
        // Torque over radius is the driving force, and drag works against it: at 30 m/s it is 0.4
        // * 900 + 150 = 510 N. The clamp at zero keeps drag from pushing the car backwards.
        speed = std::max(0.f, speed + (torque / radius - drag) / mass * kDt);
        if (dt->gear() != last) {
            ++shifts;
            EXPECT_EQ(dt->gear(), last + 1) << "at step " << i;
            last = dt->gear();
        }
    }
    EXPECT_GE(dt->gear(), 5);
    // The run starts in gear 2 and each change had to be exactly one gear up, so this count means
    // every gear was entered once, with no shifting back and forth.
    EXPECT_EQ(shifts, dt->gear() - 2);
    EXPECT_LE(dt->rpm(), dt->maxRpm + 50.f);

    // Rolling out, it comes back down, never below first.
    in.throttle = 0;
    for (int i = 0; i < 60 * 40 && speed > 1; ++i) {
        in.wheelRpm = speed / radius * 60.f / (2 * kPi);
        float torque = dt->step(in, kDt);
        // The constant resistance is now 2000 N instead of 150 N, which alone takes about 1.7 m/s
        // off the speed every second, so the car slows through the down-shift points.
        speed = std::max(0.f, speed + (torque / radius - 0.4f * speed * speed - 2000.f) / mass * kDt);
    }
    EXPECT_EQ(dt->gear(), 2);
}

TEST(SmoothControl, PressAndReleaseTimes) {
    struct Case {
        // The press and release times are for the full range from 0 to 1, so one call moves the
        // value by dt / time: with a press time of 2 and dt of 0.5 that is 0.25.
        float current, target, press, release, dt, expect;
    };
    const Case cases[] = {
        {0, 1, 2, 0.5f, 0.5f, 0.25f},     // pressing: a quarter of the range in a quarter of the time
        {1, 0, 2, 0.5f, 0.25f, 0.5f},     // releasing faster
        {0.5f, 1, 0, 0.5f, 0.01f, 1.f},   // zero press time jumps
        {0.5f, 0, 2, 0, 0.01f, 0.f},      // zero release time jumps
        {-0.5f, 1, 1, 1, 1.f, 0.5f},      // crossing: half a second back to zero, then half pressed
        {0.8f, 0.3f, 1, 1, 0.1f, 0.7f},   // a partial release uses the release time
        {0.3f, 0.3f, 1, 1, 0.1f, 0.3f},   // at the target
        {0, -1, 1, 1, 0.25f, -0.25f},     // left works as right
        {0.2f, 1, 1, 1, 0.f, 0.2f},       // no time, no change
    };
    for (const Case& c : cases)
        EXPECT_NEAR(smoothControl(c.current, c.target, c.press, c.release, c.dt), c.expect, 1e-5f)
            << c.current << " -> " << c.target;
    // A NaN target counts as a released control: 10 s at a release time of 1 s is ample to reach
    // 0, and no NaN gets into the result.
    EXPECT_EQ(smoothControl(0.5f, NAN, 1, 1, 10.f), 0.f);
}

}  // namespace
