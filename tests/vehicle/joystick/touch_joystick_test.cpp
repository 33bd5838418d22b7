/*
 * Drives a touch joystick the way a player would: pointer events go in through UICamera, the
 * engine advances in fixed frames, and a ValueRecorder on the same object collects what comes out.
 * A held or returning joystick publishes once per frame, so the tests check how many values arrive
 * as well as what they are. The fixture's make builds the object tree and steps one frame so that
 * the joystick has started before a test touches it. Some tests skip the pointer and call the
 * joystick's methods directly, and the last one checks its static angle functions without an
 * engine.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/input/input.h"
#include "platform/ui/ui_root.h"
#include "platform/ui/widget.h"
#include "vehicle/joystick/touch_joystick.h"

using gw::Vec2;
using gw::Vec3;

namespace {

// Records the named messages a joystick sends its own object, and bound content methods.
struct ValueRecorder : gw::Behaviour {
    // Filled both by OnJoystick messages and by the Vec2 argument of bound methods, so a test has
    // to know which route its recorder is on.
    std::vector<Vec2> values;
    std::vector<float> steers;
    std::vector<std::string> calls;
    bool receiveMessage(std::string_view name, const std::any& arg) override {
        // The two expected messages must be matched before the general test for names starting
        // with On, which would turn them away.
        if (name == "OnJoystick") {
            // This cast throws if the argument is not exactly a Vec2, so a change of payload type
            // fails the test. The pointer form further down gives null instead, and the call is
            // then recorded by name alone.
            values.push_back(std::any_cast<Vec2>(arg));
            return true;
        }
        if (name == "OnSteeringWheel") {
            steers.push_back(std::any_cast<float>(arg));
            return true;
        }
        // The UI's own pointer messages (OnPress, OnDrag, ...) reach this object too.
        if (name.substr(0, 2) == "On") return false;
        calls.emplace_back(name);
        if (const Vec2* v = std::any_cast<Vec2>(&arg)) values.push_back(*v);
        return true;
    }
};

// Four frames make 0.25 s and five make 0.3125 s, so an ease or spring-back ends on the fifth
// frame. That is why so many tests step five.
constexpr float kDt = 0.0625f;  // exact in binary, so the 0.3 s ease ends on a known frame
// Half of the screen size set in SetUp. The two must change together, or each injected touch lands
// away from the joystick.
constexpr Vec2 kScreenCentre{640, 360};

class JoystickTest : public ::testing::Test {
protected:
    void SetUp() override {
        gw::UICamera::resetState();
        gw::UICamera::setReadInput(false);
        gw::UIRoot::setScreenSize({1280, 720});
        root = engine.createObject("UI Root");
        root->addComponent<gw::UIRoot>();
        root->addComponent<gw::UICamera>();
    }
    // The pointer state is static and outlives the fixture. A test that ends with the finger still
    // down would otherwise hand that press to the next one.
    void TearDown() override { gw::UICamera::resetState(); }

    struct Made {
        TouchJoystick* joystick;
        ValueRecorder* recorder;
    };
    // Passing false for background or centre leaves that child out, which gives an incomplete
    // joystick.
    Made make(bool floating, float radius = 100, bool background = true, bool centre = true) {
        gw::GameObject* go = engine.createObject("Joystick", &root->transform());
        auto* area = go->addComponent<gw::Widget>();
        // Reaches 300 units each way from the centre, so the presses in these tests land on it.
        area->size = {600, 600};
        area->raycastTarget = true;
        if (background) engine.createObject("Background", &go->transform());
        if (centre) engine.createObject("Center", &go->transform());
        auto* j = go->addComponent<TouchJoystick>();
        // Radius and floating mode are set before the step below, because the joystick's start
        // already depends on them: it warns about a zero radius and hides a floating ring.
        j->radius = radius;
        j->isFloating = floating;
        auto* rec = go->addComponent<ValueRecorder>();
        engine.step(kDt);  // start
        return {j, rec};
    }
    // Press, drag and release share pointer id 1, so together they form one finger's gesture.
    static void press(Vec2 ui) { gw::UICamera::injectPointer(1, gw::PointerPhase::Began, kScreenCentre + ui); }
    static void drag(Vec2 ui) { gw::UICamera::injectPointer(1, gw::PointerPhase::Moved, kScreenCentre + ui); }
    static void release(Vec2 ui) { gw::UICamera::injectPointer(1, gw::PointerPhase::Ended, kScreenCentre + ui); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.step(kDt);
    }

    gw::Engine engine;
    gw::GameObject* root = nullptr;
};

// The tolerance suits expected values written to five decimals, such as 0.70711.
void expectValue(Vec2 got, Vec2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-4);
    EXPECT_NEAR(got.y, want.y, 1e-4);
}

TEST_F(JoystickTest, DeflectionIsClampedToTheRadiusAndFollowsTheConstraint) {
    struct Case {
        TouchJoystick::Constraints constraint;
        Vec2 finger;
        Vec2 value;
    };
    using C = TouchJoystick::Constraints;
    // The offset is shortened to the radius, divided by it, and only then stripped of an axis. For
    // (200, 50) the length is 206.16, so the vertical part is 50 / 206.16 = 0.24254, not 50 / 100
    // = 0.5.
    const std::vector<Case> cases = {
        {C::None, {200, 0}, {1, 0}},  // twice the radius away publishes 1
        {C::None, {0, -200}, {0, -1}},
        {C::None, {200, 200}, {0.70711f, 0.70711f}},
        {C::None, {30, 40}, {0.3f, 0.4f}},
        {C::Vertical, {200, 50}, {0, 0.24254f}},  // clamped first, then x dropped
        {C::Vertical, {150, 300}, {0, 0.89443f}},
        {C::Horizontal, {200, 50}, {0.97014f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.finger.x << "," << c.finger.y);
        Made m = make(false);
        m.joystick->constraint = c.constraint;
        press({0, 0});
        drag(c.finger);
        frames(5);  // past the first press's ease-in
        // The press and the drag publish nothing themselves; the five values come from the five
        // frames.
        ASSERT_EQ(m.recorder->values.size(), 5u);
        expectValue(m.recorder->values.back(), c.value);
        Vec3 knob = m.joystick->center->position();
        EXPECT_NEAR(knob.x, c.value.x * 100, 1e-2);
        EXPECT_NEAR(knob.y, c.value.y * 100, 1e-2);
        // The finger is lifted and the spring-back runs out before the object goes, so the next
        // case starts with no press in progress. Destroying the object keeps it from competing for
        // that case's touch.
        release(c.finger);
        frames(6);
        engine.destroyImmediate(&m.joystick->gameObject());
    }
}

TEST_F(JoystickTest, EaseInAppliesToTheFirstPressAndToAPressDuringTheSpringBack) {
    Made m = make(false);
    press({0, 0});
    drag({200, 0});
    frames(1);
    // timer 0.0625 of 0.3: the knob is a fifth of the way to the finger.
    expectValue(m.recorder->values.back(), {200 * (0.0625f / 0.3f) / 100, 0});
    // The timer is now 0.3125, past the 0.3 s ease. The factor stops at 1 and does not overshoot
    // to 1.04.
    frames(4);
    expectValue(m.recorder->values.back(), {1, 0});
    release({200, 0});
    // The spring-back has to finish here, or the next press would count as one made during it and
    // be eased.
    frames(5);  // spring-back over

    // A later press follows the finger at once.
    press({0, 0});
    drag({200, 0});
    frames(1);
    expectValue(m.recorder->values.back(), {1, 0});

    // A press during the spring-back eases from where the spring-back's timer stands.
    release({200, 0});
    frames(2);  // timer 0.125
    press({0, 0});
    drag({50, 0});
    frames(1);  // timer 0.1875
    // The timer carries on from 0.125 to 0.1875, so the factor is 0.625 and the value 0.5 * 0.625
    // = 0.3125. A timer restarted at zero would give about 0.104.
    expectValue(m.recorder->values.back(), {50 * (0.1875f / 0.3f) / 100, 0});
}

TEST_F(JoystickTest, SpringBackRunsFromTheReleasePointToAFinalZero) {
    Made m = make(false);
    press({0, 0});
    drag({30, 0});
    frames(5);
    expectValue(m.recorder->values.back(), {0.3f, 0});
    // Drops the values from the hold, so the counts below cover the spring-back alone.
    m.recorder->values.clear();
    release({30, 0});
    frames(4);
    // A light touch springs back from 0.3, never jumping to full deflection.
    ASSERT_EQ(m.recorder->values.size(), 4u);
    // The value falls in a straight line from the release point: 0.2375, 0.175, 0.1125, 0.05.
    for (int i = 0; i < 4; ++i) {
        const float k = (i + 1) * kDt / 0.3f;
        expectValue(m.recorder->values[i], {0.3f * (1 - k), 0});
    }
    frames(1);  // timer 0.3125 > 0.3: the last value
    ASSERT_EQ(m.recorder->values.size(), 5u);
    // Compared exactly, because the closing value must be a true zero; a small remainder would
    // leave the receiver moving.
    EXPECT_EQ(m.recorder->values.back(), Vec2(0, 0));
    EXPECT_EQ(m.joystick->center->position(), m.joystick->startPos);
    EXPECT_FALSE(m.joystick->isReverse);
    frames(5);  // idle: nothing more
    EXPECT_EQ(m.recorder->values.size(), 5u);
}

TEST_F(JoystickTest, FloatingJoystickShowsWhereTheFingerLandsAndHidesAfterwards) {
    Made m = make(true);
    gw::GameObject& ring = m.joystick->background->gameObject();
    gw::GameObject& knob = m.joystick->center->gameObject();
    EXPECT_FALSE(ring.activeSelf());
    EXPECT_FALSE(knob.activeSelf());
    press({100, -50});
    // No frame has run since the press, so the ring and knob must appear in the pointer event
    // itself.
    EXPECT_TRUE(ring.activeSelf());
    EXPECT_TRUE(knob.activeSelf());
    EXPECT_NEAR(glm::length(ring.transform().position() - Vec3(100, -50, 0)), 0.f, 1e-3);
    drag({300, -50});
    frames(5);
    // Deflection is measured from where the finger landed: 200 units to the right, clamped to 1,
    // with no vertical part. Measured from the resting centre, y would not be zero.
    expectValue(m.recorder->values.back(), {1, 0});
    release({300, -50});
    frames(5);
    EXPECT_EQ(m.recorder->values.back(), Vec2(0, 0));
    EXPECT_FALSE(ring.activeSelf());
    EXPECT_FALSE(knob.activeSelf());
}

TEST_F(JoystickTest, ListenersTakeTheValueInsteadOfTheMessage) {
    Made m = make(false);
    std::vector<Vec2> heard;
    TouchJoystick* seenCurrent = nullptr;
    m.joystick->onJoystick.add([&](Vec2 v) {
        heard.push_back(v);
        // The static current pointer names the sender only while listeners run, and parameterDelta
        // already holds the new value by then. Once the frame is over, current is null again.
        seenCurrent = TouchJoystick::current;
        EXPECT_EQ(TouchJoystick::current->parameterDelta, v);
    });
    // A method bound in content on another object.
    gw::GameObject* controller = engine.createObject("Controller");
    auto* bound = controller->addComponent<ValueRecorder>();
    // A content binding is a target component plus a method name. It reaches the recorder through
    // receiveMessage, alongside the listener added in code.
    m.joystick->onJoystick.delegates.push_back({gw::Ref<gw::Component>(bound), "Joystick_Left_Excavator"});

    press({0, 0});
    drag({0, 100});
    frames(5);
    ASSERT_EQ(heard.size(), 5u);
    expectValue(heard.back(), {0, 1});
    EXPECT_EQ(seenCurrent, m.joystick);
    EXPECT_EQ(TouchJoystick::current, nullptr);
    EXPECT_TRUE(m.recorder->values.empty());  // no message while listeners are set
    ASSERT_EQ(bound->calls.size(), 5u);
    EXPECT_EQ(bound->calls.back(), "Joystick_Left_Excavator");
    expectValue(bound->values.back(), {0, 1});
}

TEST_F(JoystickTest, ListenersDoNotReenter) {
    Made a = make(false);
    Made b = make(false);
    int bHeard = 0;
    b.joystick->onJoystick.add([&](Vec2) { ++bHeard; });
    // Calls the second joystick from inside the first one's dispatch. The guard spans both
    // objects: the inner call reaches no listener and leaves parameterDelta untouched.
    a.joystick->onJoystick.add([&](Vec2 v) { b.joystick->OnJoystick(v.x, v.y); });
    a.joystick->OnJoystick(0.5f, 0.5f);
    EXPECT_EQ(bHeard, 0);
    EXPECT_EQ(b.joystick->parameterDelta, Vec2(0, 0));
    // The same call goes through once the outer dispatch has returned, so the guard is released
    // again.
    b.joystick->OnJoystick(0.5f, 0.5f);
    EXPECT_EQ(bHeard, 1);
}

TEST_F(JoystickTest, IncompleteJoystickWarnsAndNeverPublishes) {
    struct Case {
        bool background, centre;
        float radius;
        const char* warning;
    };
    const std::vector<Case> cases = {
        {false, true, 100, "Child object 'Background' did not find."},
        {true, false, 100, "Child object 'Center' did not find."},
        {true, true, 0, "Radius is zero. Fix it!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        // Capture has to begin before make, since the warning is logged during the step that
        // starts the joystick.
        gw::LogCapture log;
        gw::Log::setEcho(false);
        Made m = make(false, c.radius, c.background, c.centre);
        EXPECT_TRUE(log.contains(c.warning));
        EXPECT_FALSE(m.joystick->isChecked);
        // A full gesture through the UI, long enough for a spring-back, must publish nothing, and
        // nor may the direct calls that follow, which bypass the pointer handling.
        press({0, 0});
        drag({200, 0});
        frames(3);
        release({200, 0});
        frames(6);
        // Called directly, too.
        m.joystick->PointerDown({10, 0, 0});
        m.joystick->CalcPositionCenter({50, 0, 0});
        m.joystick->SendMessageOnJoystick({50, 0, 0});
        m.joystick->PointerUp({0, 0, 0});
        m.joystick->ReverseEnd();
        frames(2);
        EXPECT_TRUE(m.recorder->values.empty());
        engine.destroyImmediate(&m.joystick->gameObject());
        gw::Log::setEcho(true);
    }
}

TEST_F(JoystickTest, CamFixAreaConsumesTheTouch) {
    Made m = make(false);
    gw::GameObject* fix = engine.createObject("CamFix", &root->transform());
    auto* area = fix->addComponent<gw::Widget>();
    area->size = {200, 200};
    // Lifts this smaller area over the joystick's, whose depth is left alone, so a press at the
    // centre hits this one.
    area->depth = 10;
    area->raycastTarget = true;
    fix->addComponent<JoystickCamFix>();
    frames(1);
    press({0, 0});
    drag({200, 0});
    frames(5);
    // The drag to x = 200 leaves the 100-unit half width of this area, yet the finger still
    // belongs to the object it pressed.
    EXPECT_EQ(gw::UICamera::pressedObject(1), fix);
    EXPECT_FALSE(m.joystick->isDrag);
    EXPECT_TRUE(m.recorder->values.empty());
}

TEST_F(JoystickTest, SteeringWheelTurnsWithTheFingerAndReturns) {
    gw::GameObject* go = engine.createObject("Wheel", &root->transform());
    auto* area = go->addComponent<gw::Widget>();
    area->size = {600, 600};
    area->raycastTarget = true;
    engine.createObject("Background", &go->transform());
    engine.createObject("Center", &go->transform());
    auto* j = go->addComponent<TouchJoystick>();
    j->radius = 100;
    j->isFloating = false;
    j->isSteeringWheel = true;
    // With the keyboard option off the finger does the steering. The next test leaves the option
    // at its default and steers by key.
    j->isKeyboardForSteeringWheel = false;
    auto* rec = go->addComponent<ValueRecorder>();
    frames(1);
    EXPECT_FALSE(j->center->gameObject().activeSelf());

    press({0, 0});
    drag({100, 0});  // a quarter turn clockwise
    frames(6);
    ASSERT_FALSE(rec->steers.empty());
    // Steering is the clockwise angle as a share of a half turn: 90 / 180 = 0.5. The picture's Z
    // angle runs the other way, so it reads 360 - 90 = 270.
    EXPECT_NEAR(rec->steers.back(), 0.5f, 1e-3);
    EXPECT_NEAR(j->background->eulerAngles().z, 270.f, 1e-2);
    drag({-100, 0});
    frames(2);
    EXPECT_NEAR(rec->steers.back(), -0.5f, 1e-3);
    release({-100, 0});
    frames(5);
    EXPECT_EQ(rec->steers.back(), 0.f);
    // Wrapped to the signed range first, because a tiny negative remainder would otherwise read as
    // almost 360.
    EXPECT_NEAR(gw::wrapAngle180(j->background->eulerAngles().z), 0.f, 1e-3);
}

TEST_F(JoystickTest, KeyboardSteeringWheelFollowsTheAxisAndNotTheFinger) {
    gw::InputState& in = gw::InputState::global();
    // The input state is global, so it is cleared here and again at the end to keep a held key out
    // of other tests.
    in.reset();
    gw::GameObject* go = engine.createObject("Wheel", &root->transform());
    engine.createObject("Background", &go->transform());
    engine.createObject("Center", &go->transform());
    auto* j = go->addComponent<TouchJoystick>();
    j->radius = 100;
    j->isFloating = false;
    j->isSteeringWheel = true;
    auto* rec = go->addComponent<ValueRecorder>();
    auto frame = [&] {
        // Input is updated before the engine steps, so the joystick sees this frame's axis value
        // and not the last one's.
        in.update(kDt);
        engine.step(kDt);
    };
    frame();
    in.setKey("d", true);
    for (int i = 0; i < 4; ++i) frame();
    EXPECT_TRUE(j->isDrag);
    ASSERT_GE(rec->steers.size(), 2u);
    EXPECT_GT(rec->steers.back(), 0.f);
    EXPECT_GT(rec->steers.back(), rec->steers[rec->steers.size() - 2]);  // turning further while held
    in.setKey("d", false);
    // 20 frames make 1.25 s, enough for the axis to fall back and the spring-back to finish after
    // it.
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_FALSE(j->isDrag);
    EXPECT_FALSE(j->isReverse);
    EXPECT_EQ(rec->steers.back(), 0.f);

    // A finger press alone does not turn it.
    const size_t before = rec->steers.size();
    j->PointerDown({0, 0, 0});
    j->OnDrag({});
    // Puts the finger a quarter turn to the right by hand. Finger steering would publish on each
    // of the next frames, so an unchanged count shows that the finger is ignored.
    j->prevPos = {100, 0, 0};
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(rec->steers.size(), before);
    in.reset();
}

TEST(JoystickAngles, GetAngleAndGetPosition) {
    // The vertical part comes first and the horizontal part second.
    EXPECT_FLOAT_EQ(TouchJoystick::GetAngle(0, 0), 0.f);
    EXPECT_FLOAT_EQ(TouchJoystick::GetAngle(1, 0), 0.f);     // straight up
    EXPECT_FLOAT_EQ(TouchJoystick::GetAngle(0, 1), 90.f);    // right: clockwise positive
    EXPECT_FLOAT_EQ(TouchJoystick::GetAngle(-1, 0), 180.f);  // never -180
    // std::atan2 gives minus pi when its first argument is a negative zero and its second is
    // negative, so this sign must not slip through as -180.
    EXPECT_FLOAT_EQ(TouchJoystick::GetAngle(-1, -0.f), 180.f);
    EXPECT_FLOAT_EQ(TouchJoystick::GetAngle(0, -1), -90.f);
    const Vec3 half = TouchJoystick::GetPosition(0.5f);
    EXPECT_NEAR(half.x, 1.f, 1e-6);
    EXPECT_NEAR(half.y, 0.f, 1e-6);
    // Zero does not give straight up: it yields the same fixed direction as 1.5, which lies beyond
    // the half turn.
    EXPECT_EQ(TouchJoystick::GetPosition(0), Vec3(1, 0, 0));
    EXPECT_EQ(TouchJoystick::GetPosition(1.5f), Vec3(1, 0, 0));
    const Vec3 down = TouchJoystick::GetPosition(-1);
    EXPECT_NEAR(down.y, -1.f, 1e-6);
    // The two conversions must undo each other for both signs, including the half turn written as
    // -180.
    for (float f : {-180.f, -90.f, -1.f, 0.f, 1.f, 90.f, 179.f})
        EXPECT_FLOAT_EQ(TouchJoystick::RingToSignedAngle(TouchJoystick::FingerToRingAngle(f)), f)
            << f;
}

}  // namespace
