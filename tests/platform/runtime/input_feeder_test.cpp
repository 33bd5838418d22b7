// SDL events into the input facade, without a window: events are made by hand.

#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/input/input.h"
#include "platform/runtime/input_feeder.h"

namespace gwtest {
namespace {

using gw::Input;
using gw::InputState;

// Builds a key event as SDL would send it. A held key repeats as further key-down events with the
// repeat flag set, which the feeder has to tell from a new press.
SDL_Event key(SDL_Keycode k, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}
// Coordinates are window points counted from the top left, as SDL reports them, not the pixels the
// facade gives out.
SDL_Event mouseButton(bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}
// The which field names the source device. SDL_TOUCH_MOUSEID there marks mouse movement that SDL
// made up from a finger.
SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
}
// Finger positions are fractions of the window from 0 to 1, with y running down from the top.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// The feeder writes into the global InputState, which the static Input calls read, so it is reset
// on both sides of each test. Tests pass events to handleEvent() and then call update() to
// complete a frame before they read Input.
class FeederTest : public ::testing::Test {
protected:
    void SetUp() override {
        InputState::global().reset();
        // A high-DPI window: 640 x 360 points, 1280 x 720 pixels.
        feeder.setWindowSize({640, 360}, {1280, 720});
    }
    void TearDown() override { InputState::global().reset(); }
    InputState& state = InputState::global();
    gw::InputFeeder feeder{InputState::global()};
};

TEST_F(FeederTest, KeysArriveByTheFacadesNames) {
    struct Case {
        SDL_Keycode key;
        const char* name;
    };
    const Case cases[] = {{SDLK_a, "a"},           {SDLK_7, "7"},          {SDLK_F9, "f9"},
                          {SDLK_ESCAPE, "escape"}, {SDLK_SPACE, "space"},  {SDLK_LALT, "left alt"},
                          {SDLK_RSHIFT, "right shift"}, {SDLK_KP_3, "[3]"}, {SDLK_PAGEUP, "page up"},
                          {SDLK_RETURN, "return"}, {SDLK_UP, "up"}};
    // Each case ends with its key released, so no key is still held when the next one starts.
    for (const Case& c : cases) {
        EXPECT_EQ(gw::InputFeeder::keyName(c.key), c.name);
        EXPECT_TRUE(Input::isKnownKey(c.name)) << c.name;
        feeder.handleEvent(key(c.key, true));
        feeder.update(1.f / 60.f);
        EXPECT_TRUE(Input::getKeyDown(c.name)) << c.name;
        EXPECT_TRUE(Input::getKey(c.name)) << c.name;
        feeder.handleEvent(key(c.key, true, true));  // auto-repeat is no new press
        // The key is still down in this frame, but getKeyDown() is true only in the frame of the
        // press.
        feeder.update(1.f / 60.f);
        EXPECT_FALSE(Input::getKeyDown(c.name)) << c.name;
        feeder.handleEvent(key(c.key, false));
        feeder.update(1.f / 60.f);
        EXPECT_TRUE(Input::getKeyUp(c.name)) << c.name;
        EXPECT_FALSE(Input::getKey(c.name)) << c.name;
    }
    EXPECT_EQ(gw::InputFeeder::keyName(SDLK_VOLUMEUP), "");
}

TEST_F(FeederTest, MouseIsScaledToDrawablePixelsFromTheBottomLeftAndActsAsATouch) {
    EXPECT_EQ(Input::screenSize(), gw::Vec2(1280, 720));
    feeder.handleEvent(mouseMotion(100, 60));
    feeder.update(1.f / 60.f);
    // Points are doubled to pixels and y is turned over: 100, 60 becomes 200, 120 from the top,
    // which is 600 from the bottom.
    EXPECT_EQ(Input::mousePosition(), gw::Vec2(200, 720 - 120));
    EXPECT_EQ(Input::touchCount(), 0);

    feeder.handleEvent(mouseButton(true, 100, 60));
    feeder.update(1.f / 60.f);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, gw::TouchPhase::Began);
    EXPECT_EQ(Input::getTouch(0).position, gw::Vec2(200, 600));
    EXPECT_TRUE(Input::getMouseButtonDown(0));

    feeder.handleEvent(mouseMotion(110, 60));
    feeder.update(1.f / 60.f);
    EXPECT_EQ(Input::getTouch(0).phase, gw::TouchPhase::Moved);
    // 10 points to the right are 20 pixels, as movement is scaled just like position.
    EXPECT_EQ(Input::getTouch(0).deltaPosition, gw::Vec2(20, 0));

    feeder.handleEvent(mouseButton(false, 110, 60));
    feeder.update(1.f / 60.f);
    // A touch is still listed in the frame it ends, so game code can see the release.
    EXPECT_EQ(Input::getTouch(0).phase, gw::TouchPhase::Ended);
}

TEST_F(FeederTest, FingersBecomeTouchesAndTheirMouseEchoIsIgnored) {
    feeder.handleEvent(finger(SDL_FINGERDOWN, 77, 0.25f, 0.25f));
    feeder.handleEvent(finger(SDL_FINGERDOWN, 78, 0.75f, 0.5f));
    // Without the check on the source, this echo would move the mouse to 10, 710 and the last
    // check of this step would fail.
    feeder.handleEvent(mouseMotion(5, 5, SDL_TOUCH_MOUSEID));
    feeder.update(1.f / 60.f);
    ASSERT_EQ(Input::touchCount(), 2);
    // 0.25 * 1280 = 320 across, and 720 - 0.25 * 720 = 540 up from the bottom.
    EXPECT_EQ(Input::getTouch(0).position, gw::Vec2(320, 540));
    EXPECT_EQ(Input::getTouch(1).position, gw::Vec2(960, 360));
    EXPECT_NE(Input::getTouch(0).fingerId, Input::getTouch(1).fingerId);
    EXPECT_NE(Input::getTouch(0).fingerId, InputState::kMouseFingerId);
    EXPECT_EQ(Input::mousePosition(), gw::Vec2(0, 0)) << "the synthetic mouse did not move";

    feeder.handleEvent(finger(SDL_FINGERUP, 77, 0.25f, 0.25f));
    feeder.update(1.f / 60.f);
    // The first update reports the lifted finger as ended; the second removes it, leaving only the
    // finger that is still down.
    feeder.update(1.f / 60.f);
    ASSERT_EQ(Input::touchCount(), 1);
    // SDL's finger 78 keeps the small id it was given at the start, even though it has moved to
    // index 0 in the list.
    const int second = Input::getTouch(0).fingerId;
    // A new finger takes the freed small id, not the live one's.
    feeder.handleEvent(finger(SDL_FINGERDOWN, 90, 0.1f, 0.1f));
    feeder.update(1.f / 60.f);
    ASSERT_EQ(Input::touchCount(), 2);
    for (const auto& t : Input::touches()) {
        // The new touch is picked out by its phase, so the test does not depend on the order of
        // the list.
        if (t.phase == gw::TouchPhase::Began) {
            EXPECT_NE(t.fingerId, second);
        }
    }
}

TEST_F(FeederTest, FocusLossReleasesHeldKeys) {
    feeder.handleEvent(key(SDLK_w, true));
    feeder.update(1.f / 60.f);
    ASSERT_TRUE(Input::getKey("w"));
    SDL_Event e{};
    // No key-up event is sent for w. A window without focus may never get one, so the feeder has
    // to release held keys itself or w would stay down.
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    feeder.handleEvent(e);
    feeder.update(1.f / 60.f);
    EXPECT_FALSE(Input::getKey("w"));
}

TEST_F(FeederTest, ControllerAxesAndButtonsUseTheFacadesNames) {
    SDL_Event b{};
    b.type = SDL_CONTROLLERBUTTONDOWN;
    b.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    feeder.handleEvent(b);
    SDL_Event a{};
    a.type = SDL_CONTROLLERAXISMOTION;
    a.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    // This is the lowest value a 16-bit axis can report. It has to come out as -1, although the
    // highest is only 32767, so the two sides are not the same size.
    a.caxis.value = -32768;
    feeder.handleEvent(a);
    feeder.update(1.f / 60.f);
    // Both events were handed over before a single update, so one frame carries the button and the
    // axis together.
    EXPECT_TRUE(Input::getKey("joystick button 0"));
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Horizontal"), -1.f) << "the default Horizontal axis reads leftx";
}

}  // namespace
}  // namespace gwtest
