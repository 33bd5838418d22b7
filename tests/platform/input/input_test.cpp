/*
 * Feeds simulated device events into the global InputState and reads the results back through the
 * static Input queries. Touch, key and axis events become visible when frame() calls update(), so
 * a test queues events, advances a frame and then checks; two events queued before the same frame
 * test how they are merged. The time step passed to frame() also drives axis smoothing, tilt and
 * tap timing. Because the state is shared by the whole process, the fixture resets it around each
 * test.
 */
#include <gtest/gtest.h>

#include "platform/engine/log.h"
#include "platform/input/input.h"

using namespace gw;

namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Some tests provoke warnings and errors on purpose; the echo is global and is switched on
        // again in TearDown.
        Log::setEcho(false);
        in.reset();
    }
    void TearDown() override {
        in.reset();
        Log::setEcho(true);
    }
    void frame(float dt = 0.1f) { in.update(dt); }
    // A reference to the shared state, not a copy: Input reads the same object, so whatever is fed
    // in here shows up in its queries.
    InputState& in = InputState::global();
};

TEST_F(InputTest, TouchPhasesOverFrames) {
    in.beginTouch(3, {100, 200}, 1);
    frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::getTouch(0).fingerId, 3);
    EXPECT_EQ(Input::getTouch(0).deltaPosition, Vec2(0));

    // No event arrived since the last frame, so Began gives way to Stationary; Began lasts a
    // single frame.
    frame();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Stationary);

    in.moveTouch(3, {110, 195});
    frame();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Moved);
    // The delta is measured from the previous frame's position: (110, 195) - (100, 200) = (10,
    // -5).
    EXPECT_EQ(Input::getTouch(0).deltaPosition, Vec2(10, -5));
    EXPECT_EQ(Input::getTouch(0).position, Vec2(110, 195));

    frame();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::getTouch(0).deltaPosition, Vec2(0));

    in.moveTouch(3, {120, 195});
    // Moving and lifting in the same frame reports Ended, yet the last motion is kept in the
    // delta: 120 - 110 = 10.
    in.endTouch(3);
    frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::getTouch(0).deltaPosition, Vec2(10, 0));

    // An ended touch is reported for one frame, so that callers can see it, and is then dropped.
    frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, TouchBegunAndEndedInOneFrameShowsBothPhases) {
    in.beginTouch(1, {5, 5}, 1);
    // The end is held back for one frame, otherwise a quick tap would never be seen as Began.
    in.endTouch(1);
    frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
    frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, TwoFingersAndCancel) {
    in.beginTouch(1, {0, 0}, 1);
    in.beginTouch(2, {50, 50}, 1);
    frame();
    EXPECT_EQ(Input::touchCount(), 2);
    // The second argument turns the end into a cancel; like Ended, Canceled is reported for one
    // frame before the finger goes.
    in.endTouch(2, true);
    in.moveTouch(1, {1, 0});
    frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::touches()[0].phase, TouchPhase::Moved);
    EXPECT_EQ(Input::touches()[1].phase, TouchPhase::Canceled);
    frame();
    EXPECT_EQ(Input::touchCount(), 1);
}

TEST_F(InputTest, TapCountCountsQuickNearbyTaps) {
    // Presses, advances a frame and reads the count while the finger is still down, then lifts it
    // and advances again. Each tap therefore takes 0.1 s, and taps in a row stay within the time
    // limit.
    auto tap = [&](Vec2 p) {
        in.beginTouch(0, p);
        frame(0.05f);
        const int n = Input::getTouch(0).tapCount;
        in.endTouch(0);
        frame(0.05f);
        return n;
    };
    EXPECT_EQ(tap({100, 100}), 1);
    EXPECT_EQ(tap({105, 102}), 2);  // within 0.3 s and 40 px
    EXPECT_EQ(tap({300, 100}), 1);  // too far
    // The next tap lands on the same spot as the last one, so only the 0.5 s pause can restart the
    // count.
    frame(0.5f);
    EXPECT_EQ(tap({300, 100}), 1);  // too late
}

TEST_F(InputTest, OutOfRangeTouchIsLoggedNotFatal) {
    LogCapture log;
    // No touch exists after the reset, so even index 0 is out of range. The caller gets a default
    // Touch, whose finger id 0 may also belong to a real finger; only touchCount() tells them
    // apart.
    const Touch t = Input::getTouch(0);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_TRUE(log.contains("out of range"));
}

TEST_F(InputTest, MouseActsAsTouch) {
    // The position is set before the button goes down, so the press does not count as a move from
    // elsewhere.
    in.setMousePosition({10, 10});
    in.setMouseButton(0, true);
    frame();
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    EXPECT_TRUE(Input::getMouseButton(0));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).fingerId, InputState::kMouseFingerId);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);

    in.setMousePosition({30, 10});
    frame();
    EXPECT_FALSE(Input::getMouseButtonDown(0));
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::getTouch(0).deltaPosition, Vec2(20, 0));
    EXPECT_EQ(Input::mousePosition(), Vec2(30, 10));

    in.setMouseButton(0, false);
    frame();
    EXPECT_TRUE(Input::getMouseButtonUp(0));
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
}

TEST_F(InputTest, KeysDownHeldUpByName) {
    // Key names ignore case: the key is set as "Left Alt" and found as "left alt".
    in.setKey("Left Alt", true);
    in.setKey("escape", true);
    frame();
    EXPECT_TRUE(Input::getKeyDown("left alt"));
    EXPECT_TRUE(Input::getKey("left alt"));
    EXPECT_TRUE(Input::getKeyDown("escape"));
    EXPECT_TRUE(Input::anyKey());
    frame();
    EXPECT_FALSE(Input::getKeyDown("left alt"));
    EXPECT_TRUE(Input::getKey("left alt"));
    in.setKey("left alt", false);
    frame();
    EXPECT_TRUE(Input::getKeyUp("left alt"));
    EXPECT_FALSE(Input::getKey("left alt"));
    frame();
    EXPECT_FALSE(Input::getKeyUp("left alt"));

    // A press and release between two frames still reads as down and up, not held.
    in.setKey("f9", true);
    in.setKey("f9", false);
    frame();
    EXPECT_TRUE(Input::getKeyDown("f9"));
    EXPECT_TRUE(Input::getKeyUp("f9"));
    EXPECT_FALSE(Input::getKey("f9"));
}

TEST_F(InputTest, UnknownKeyNameIsLoggedOnce) {
    LogCapture log;
    EXPECT_FALSE(Input::getKey("leftalt"));
    EXPECT_FALSE(Input::getKeyDown("leftalt"));
    // Both queries above use the same misspelt name, so the warning is given once per name and not
    // once per call or per kind of query.
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    EXPECT_TRUE(Input::isKnownKey("1"));
    EXPECT_TRUE(Input::isKnownKey("joystick button 3"));
    EXPECT_FALSE(Input::isKnownKey("f99"));
}

TEST_F(InputTest, RawAxesFromKeyBindings) {
    struct Case {
        std::vector<const char*> keys;
        const char* axis;
        float raw;
    } cases[] = {
        {{"d"}, "Horizontal", 1},       {{"right"}, "Horizontal", 1}, {{"a"}, "Horizontal", -1},
        {{"left"}, "Horizontal", -1},   {{"a", "d"}, "Horizontal", 0}, {{"w"}, "Vertical", 1},
        {{"down"}, "Vertical", -1},     {{"w"}, "Horizontal", 0},      {{}, "Vertical", 0},
    };
    for (const auto& c : cases) {
        // Keys stay held until released, so without the reset those of the previous case would
        // still count in this one.
        in.reset();
        for (const char* k : c.keys) in.setKey(k, true);
        frame();
        EXPECT_FLOAT_EQ(Input::getAxisRaw(c.axis), c.raw) << c.axis << " with " << c.keys.size() << " keys";
    }
}

TEST_F(InputTest, SmoothedAxisRisesFallsAndSnaps) {
    in.setKey("d", true);
    frame(0.1f);
    EXPECT_NEAR(Input::getAxis("Horizontal"), 0.3f, 1e-5f);  // sensitivity 3 per second
    // Ten more frames would take the value to 3.3 if nothing capped it.
    for (int i = 0; i < 10; ++i) frame(0.1f);
    EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 1.f);  // capped
    in.setKey("d", false);
    frame(0.1f);
    EXPECT_NEAR(Input::getAxis("Horizontal"), 0.7f, 1e-5f);  // gravity 3 per second
    in.setKey("a", true);
    frame(0.1f);
    // Pressing the opposite key drops the value to 0 before it moves: 0 - 3 * 0.1 = -0.3. Without
    // the snap it would be 0.7 - 0.3 = 0.4.
    EXPECT_NEAR(Input::getAxis("Horizontal"), -0.3f, 1e-5f);  // snapped through 0 first
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Horizontal"), -1.f);
}

TEST_F(InputTest, ControllerAndMouseAxes) {
    in.setControllerAxis("leftx", 0.1f);  // inside the dead zone
    frame();
    EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 0.f);
    in.setControllerAxis("leftx", 1.f);
    in.setControllerAxis("lefty", -1.f);  // stick pushed up
    in.setControllerAxis("rightx", -0.595f);
    frame();
    // A stick is not smoothed like a key, which would have reached only 0.3 after one frame. The
    // vertical stick axis is negated, so -1 from the device reads as +1.
    EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 1.f);
    EXPECT_FLOAT_EQ(Input::getAxis("Vertical"), 1.f);
    // The result fits a dead zone of 0.19: (0.595 - 0.19) / (1 - 0.19) = 0.405 / 0.81 = 0.5, with
    // the sign kept. Rescaling lets the value start from 0 at the edge of the zone.
    EXPECT_NEAR(Input::getAxis("CamX"), -0.5f, 1e-4f);  // rescaled outside the dead zone

    in.setMousePosition({100, 100});
    frame();
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse X"), 0.f);  // the first position is no motion
    in.setMousePosition({130, 90});
    in.addMouseScroll({0, 2});
    frame();
    // Mouse motion and scroll are scaled by 0.1: 30 pixels give 3, -10 pixels give -1 and 2 scroll
    // steps give 0.2.
    EXPECT_NEAR(Input::getAxis("Mouse X"), 3.f, 1e-5f);
    EXPECT_NEAR(Input::getAxis("Mouse Y"), -1.f, 1e-5f);
    EXPECT_NEAR(Input::getAxis("Mouse ScrollWheel"), 0.2f, 1e-5f);
    frame();
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse X"), 0.f);  // no motion this frame
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse ScrollWheel"), 0.f);

    LogCapture log;
    EXPECT_FLOAT_EQ(Input::getAxis("Throttle"), 0.f);
    EXPECT_TRUE(log.contains("Throttle"));
}

TEST_F(InputTest, BindingTableCanBeChangedByContentAndCode) {
    // Entries are merged into the table by name: "Horizontal" is changed and "Boom" is added.
    ASSERT_TRUE(in.loadBindings(R"({"axes": [{"name": "Horizontal", "negative": ["j"], "positive": ["l"]},
                                              {"name": "Boom", "positive": ["i"], "sensitivity": 10}]})"));
    in.setKey("l", true);
    in.setKey("i", true);
    frame(0.05f);
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Horizontal"), 1.f);
    // Sensitivity 10 over 0.05 s gives 0.5.
    EXPECT_NEAR(Input::getAxis("Boom"), 0.5f, 1e-5f);
    EXPECT_EQ(in.binding("Horizontal")->controllerAxis, "leftx");  // fields not named keep their values

    LogCapture log;
    // The first entry is valid but the second names an unknown key. The load is all or nothing, so
    // the good entry must not be applied either; the check of the "Vertical" keys below proves it.
    EXPECT_FALSE(in.loadBindings(R"({"axes": [{"name": "Vertical", "positive": ["o"]}, {"name": "X", "positive": ["nokey"]}]})"));
    EXPECT_FALSE(in.loadBindings("not json"));
    EXPECT_FALSE(in.loadBindings(R"({"axes": [{"name": "Vertical", "gravity": "fast"}]})"));
    EXPECT_EQ(log.errors(), 3);
    EXPECT_EQ(in.binding("Vertical")->positiveKeys, (std::vector<std::string>{"w", "up"}));  // nothing applied

    AxisBinding b;
    b.name = "Vertical";
    // Key names in a binding ignore case as well, so this matches the "page up" set below.
    b.positiveKeys = {"Page Up"};
    in.setBinding(b);
    in.setKey("page up", true);
    frame();
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Vertical"), 1.f);
}

TEST_F(InputTest, TiltFromKeysWithoutSensor) {
    EXPECT_EQ(Input::acceleration(), Vec3(0, 0, -1));
    in.setKey("right", true);
    frame(0.1f);
    // Held keys tilt by 2 per second, so 0.1 s gives 0.2; the frames after that run into the limit
    // of 0.5.
    EXPECT_NEAR(Input::acceleration().x, 0.2f, 1e-5f);
    for (int i = 0; i < 10; ++i) frame(0.1f);
    EXPECT_NEAR(Input::acceleration().x, 0.5f, 1e-5f);
    // The vector keeps length 1 while x grows, so the other components have to shrink.
    EXPECT_NEAR(glm::length(Input::acceleration()), 1.f, 1e-5f);

    // A sensor reading replaces the tilt from keys, although "right" is still held, and is passed
    // on unchanged: this one is about 0.95 long and is not normalised.
    in.setAcceleration({-0.3f, 0.1f, -0.9f});
    frame();
    EXPECT_EQ(Input::acceleration(), Vec3(-0.3f, 0.1f, -0.9f));
}

TEST_F(InputTest, ControllersAndScreen) {
    EXPECT_TRUE(Input::getJoystickNames().empty());
    in.setJoysticks({"Xbox Controller"});
    EXPECT_EQ(Input::getJoystickNames(), std::vector<std::string>{"Xbox Controller"});
    in.setScreenSize(1920, 1080);
    EXPECT_EQ(Input::screenSize(), Vec2(1920, 1080));
    LogCapture log;
    // A zero width is refused with an error and the earlier size stays in force.
    in.setScreenSize(0, 1080);
    EXPECT_EQ(Screen::width(), 1920);
    EXPECT_EQ(log.errors(), 1);
    // The size lives in the shared state, so the test ends on 1280 x 720 and not on its own 1920 x
    // 1080.
    in.setScreenSize(1280, 720);
}

}  // namespace
