// The input adapter: what the package's input hook gets in each driving mode, the gear requests and
// the speed read-out.

#include <cmath>

#include "drive_fixture.h"

using namespace drivetest;

namespace {

// Calls the adapter's input hook directly instead of stepping the engine, so each call to hook()
// stands for exactly one frame of input and nothing else moves in between.
class InputHook : public DriveFixture {
protected:
    void SetUp() override {
        mg = makeMain();
        t = makeVehicle(0, mg);
        mg->vehicles = {t.v};
        // With the engine off the hook gives no throttle, so it is on unless a test says
        // otherwise.
        mg->engine_on = true;
    }
    gw::CarInput hook() {
        gw::CarInput in;
        // Starts from the present gear, as a request for no change. A hook that leaves the field
        // alone thus reads back as the gear already engaged.
        in.targetGear = t.dt->gear();
        t.vc->onInput(in);
        return in;
    }
    // Sets the sideways reading and runs one input update, without stepping the engine.
    void tilt(float x) {
        gw::InputState::global().setAcceleration({x, 0, -1});
        gw::InputState::global().update(kFrame);
    }
    MainGameplay* mg = nullptr;
    TestVehicle t;
};

}  // namespace

TEST_F(InputHook, SteeringByDrivingMode) {
    struct Case {
        const char* what;
        int mode;
        bool controller;
        float accelX;
        float sensitivity;
        float speed;  // previous read-out
        float steer;
        bool driven;
        float expected;
    };
    // Tilt steering is reading times sensitivity, scaled down linearly with speed: 0.8 * 0.5 = 0.4
    // at rest and 0.2 at 200. The factor reaches 0 at 400; at 600 it would be -0.5 and reverse the
    // steering, so it is held at 0. The result is bounded to -1 and 1. A controller gives its axis
    // times the sensitivity, 1 * 0.5 = 0.5, whatever the tilt or steer field holds.
    const std::vector<Case> cases = {
        {"buttons use the steer field", 1, false, 0.8f, 0.25f, 0, -1.f, true, -1.f},
        {"wheel uses the steer field", 2, false, 0.8f, 0.25f, 0, 0.3f, true, 0.3f},
        {"tilt at standstill", 0, false, 0.8f, 0.5f, 0, 1.f, true, 0.4f},
        {"tilt at 200 is half", 0, false, 0.8f, 0.5f, 200, 1.f, true, 0.2f},
        {"tilt past 400 never turns round", 0, false, 0.8f, 0.5f, 600, 1.f, true, 0.f},
        {"tilt bounded", 3, false, 5.f, 1.f, 0, 0.f, true, 1.f},
        {"tilt bounded left", 3, false, -5.f, 1.f, 0, 0.f, true, -1.f},
        {"a parked vehicle takes the steer field", 0, false, 0.8f, 0.5f, 0, 0.2f, false, 0.2f},
        {"a controller overrides the tilt", 0, true, 0.8f, 0.5f, 0, 0.f, true, 0.5f},
        {"a controller overrides the wheel", 2, true, 0.f, 0.5f, 0, -1.f, true, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Level::SetDrivingMode(c.mode);
        // The adapter keeps its own copy of mode settings such as realmode, so it is refreshed
        // after the level's mode changes.
        t.vc->RefreshSteeringMode();
        t.vc->controller_connected = c.controller;
        if (c.controller) {
            // Nothing in this loop takes the pad off the list again, so the rows with a controller
            // come after those without.
            gw::InputState::global().setJoysticks({"pad"});
            gw::InputState::global().setControllerAxis("leftx", 1.f);
        } else {
            gw::InputState::global().setControllerAxis("leftx", 0.f);
        }
        tilt(c.accelX);
        t.vc->steerSensitivity = c.sensitivity;
        t.vc->vehicleSpeed = c.speed;
        t.vc->steer = c.steer;
        mg->currVehicle = c.driven ? 0 : 1;  // no vehicle 1: this one stands parked
        EXPECT_NEAR(hook().steering, c.expected, 1e-5f);
    }
}

// No acceleration is set here, unlike in the table above, so the steer field has to pass through
// although the mode is tilt.
TEST_F(InputHook, WithoutATiltSensorTheKeyboardSteersInTiltMode) {
    Level::SetDrivingMode(0);
    t.vc->RefreshSteeringMode();
    t.vc->steer = -1.f;
    EXPECT_FLOAT_EQ(hook().steering, -1.f);
}

// Checks that pedals pass through unchanged, then the three things that override them: cruise
// control, a stopped engine and the driving mode.
TEST_F(InputHook, ThrottleClutchAndStarter) {
    t.vc->gas = 0.7f;
    t.vc->brakeValue = 0.4f;
    t.vc->handbrakeValue = 1.f;
    t.vc->clutch = 0.9f;
    t.vc->start_engine = false;

    gw::CarInput in = hook();
    EXPECT_FLOAT_EQ(in.throttle, 0.7f);
    EXPECT_FLOAT_EQ(in.brake, 0.4f);
    EXPECT_FLOAT_EQ(in.handbrake, 1.f);
    EXPECT_FLOAT_EQ(in.clutch, 0.f) << "the clutch acts only in driving mode 3";
    EXPECT_TRUE(in.startEngine) << "outside the real mode the package's engine is kept running";

    t.v->cruiseControl = true;
    // Cruise control puts a fixed 0.2 in place of the pedal's 0.7.
    EXPECT_FLOAT_EQ(hook().throttle, 0.2f);
    t.v->cruiseControl = false;
    mg->engine_on = false;
    EXPECT_FLOAT_EQ(hook().throttle, 0.f) << "engine off";
    mg->engine_on = true;

    Level::SetDrivingMode(3);
    t.vc->RefreshSteeringMode();
    // Mode 3 alone has to switch on both flags; no gear setting is made here.
    EXPECT_TRUE(t.vc->realmode);
    EXPECT_TRUE(t.vc->manual);
    in = hook();
    EXPECT_FLOAT_EQ(in.clutch, 0.9f);
    EXPECT_FALSE(in.startEngine) << "the driver's starter";
    t.vc->start_engine = true;
    EXPECT_TRUE(hook().startEngine);
}

TEST_F(InputHook, GearRequestsAreDeliveredOnceAndStayInTheTable) {
    Level::SetGear(1);  // manual: no automatic first gear
    t.vc->RefreshSteeringMode();
    // Gear numbers are table indices: 0 is reverse and 2 is first gear. Starting in 3 keeps the
    // present gear distinct from the requested 0.
    ASSERT_TRUE(t.dt->shiftTo(3));
    t.vc->GearReverse();
    EXPECT_EQ(hook().targetGear, 0);
    EXPECT_EQ(hook().targetGear, 3) << "delivered once; then the present gear";

    t.vc->gear_to_change = 99;
    // False marks a request as waiting. The impossible one must still be used up, or it would be
    // tried again every frame.
    t.vc->changed_gear = false;
    EXPECT_EQ(hook().targetGear, 3) << "a gear beyond the table is not asked for";
    EXPECT_TRUE(t.vc->changed_gear);

    ASSERT_TRUE(t.dt->shiftTo(t.dt->topGear()));
    // Set to true beforehand, so that a stored request would show by turning it false. The same
    // holds for the shift down below.
    t.vc->changed_gear = true;
    t.vc->ManualUp();
    EXPECT_TRUE(t.vc->changed_gear) << "no gear above the top";
    ASSERT_TRUE(t.dt->shiftTo(0));
    t.vc->ManualDown();
    EXPECT_TRUE(t.vc->changed_gear) << "no gear below reverse";
    ASSERT_TRUE(t.dt->shiftTo(2));
    t.vc->ManualUp();
    EXPECT_EQ(hook().targetGear, 3);

    // Real mode: the H-shifter's gate is the target every frame.
    Level::SetDrivingMode(3);
    t.vc->RefreshSteeringMode();
    // Asked twice on purpose: outside this mode the second call would fall back to the present
    // gear.
    t.vc->gear_to_change = 4;
    EXPECT_EQ(hook().targetGear, 4);
    EXPECT_EQ(hook().targetGear, 4);
}

// Starts in gear 1 at rest with the automatic gearbox, where enough gas asks for 2. The later
// steps each spoil one condition and expect the gear to stay.
TEST_F(InputHook, AutomaticFirstGearFromStandstill) {
    Level::SetGear(0);
    t.vc->RefreshSteeringMode();
    ASSERT_EQ(t.dt->gear(), 1);
    t.vc->gas = 0.05f;
    EXPECT_EQ(hook().targetGear, 1) << "too little gas";
    t.vc->gas = 0.5f;
    EXPECT_EQ(hook().targetGear, 2);
    t.vc->GearReverse();
    EXPECT_EQ(hook().targetGear, 0);
    // Engages the reverse that was just asked for. The gas is still at 0.5, yet it must not pull
    // the gearbox forward until GearForward is called.
    ASSERT_TRUE(t.dt->shiftTo(0));
    EXPECT_EQ(hook().targetGear, 0) << "after a reverse request gas backs up";
    t.vc->GearForward();
    EXPECT_EQ(hook().targetGear, 2);
    // Back to the starting gear with gas still applied, so that cruise control is the single
    // reason left for not shifting.
    ASSERT_TRUE(t.dt->shiftTo(1));
    t.v->cruiseControl = true;
    EXPECT_EQ(hook().targetGear, 1) << "not under cruise control";
    t.v->cruiseControl = false;
    t.dt->setVelocity(10.f);
    EXPECT_EQ(hook().targetGear, 1) << "not while rolling";
    Level::SetGear(1);
    t.vc->RefreshSteeringMode();
    // Speed goes back to 0 so that the manual gearbox, not the rolling check, is what prevents the
    // shift.
    t.dt->setVelocity(0.f);
    EXPECT_EQ(hook().targetGear, 1) << "not with the manual gearbox";
}

// 100 / 3.6 m/s reads as 100 km/h, and the mph read-out uses a factor of 0.62, giving 62. During
// the pause the speed drops to 1 m/s, or 3.6 km/h, and both read-outs must keep their old values.
TEST_F(InputHook, SpeedInKmhAndMphHeldWhilePaused) {
    t.dt->setVelocity(100.f / 3.6f);
    hook();
    EXPECT_NEAR(t.vc->vehicleSpeed_Km, 100.f, 1e-3f);
    EXPECT_NEAR(t.vc->vehicleSpeed, 100.f, 1e-3f);
    t.vc->mph = 1;
    hook();
    EXPECT_NEAR(t.vc->vehicleSpeed, 62.f, 1e-3f);
    MainGameplay::paused = true;
    t.dt->setVelocity(1.f);
    hook();
    EXPECT_NEAR(t.vc->vehicleSpeed, 62.f, 1e-3f);
    EXPECT_NEAR(t.vc->vehicleSpeed_Km, 100.f, 1e-3f);
}

TEST_F(InputHook, RefreshSteeringModeSetsSmoothing) {
    // A value that no mode sets: mode 1 must change the press time and leave this alone, while
    // mode 2 with slider pedals must clear it.
    t.vc->steerReleaseTime = 0.7f;
    Level::SetDrivingMode(1);
    t.vc->RefreshSteeringMode();
    EXPECT_FLOAT_EQ(t.vc->steerPressTime, 2.f);
    EXPECT_FLOAT_EQ(t.vc->steerReleaseTime, 0.7f);
    Level::SetDrivingMode(2);
    Level::SetSliderPedals(1);
    t.vc->RefreshSteeringMode();
    EXPECT_FLOAT_EQ(t.vc->steerPressTime, 0.f);
    EXPECT_FLOAT_EQ(t.vc->steerReleaseTime, 0.f);
    EXPECT_FLOAT_EQ(t.vc->throttlePressTime + t.vc->throttleReleaseTime + t.vc->brakePressTime + t.vc->brakeReleaseTime, 0.f);
    EXPECT_FALSE(t.vc->realmode);
}
