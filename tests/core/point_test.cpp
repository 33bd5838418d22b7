/*
 * Checks that a Point hides its marker at once and brings it back only when more than three
 * seconds of game time have passed since the last Unhide. Unhide merely arms the return; later
 * engine steps compare the clock and switch the marker on.
 */
#include <gtest/gtest.h>

#include "core/point.h"
#include "platform/engine/engine.h"
#include "platform/engine/time.h"

namespace {

class PointTest : public ::testing::Test {
protected:
    void SetUp() override {
        gw::GameObject* marker = engine.createObject("finish");
        // The Point sits on the parent and hides this child, so its own object stays active to
        // time the return.
        visible = engine.createObject("marker", &marker->transform());
        point = marker->addComponent<Point>();
        point->to_hide = visible;
        engine.step(kFrame);
    }
    // Steps until the game clock has advanced by `seconds`.
    void run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += kFrame) engine.step(kFrame);
    }
    static constexpr float kFrame = 0.25f;  // exact in binary, so the 3 s edge is sharp
    gw::Engine engine;
    gw::GameObject* visible = nullptr;
    Point* point = nullptr;
};

TEST_F(PointTest, FieldDefaults) {
    Point p;
    EXPECT_EQ(p.message_id, -1);
    EXPECT_EQ(p.required_vehicle_id, -1);
    EXPECT_FALSE(p.unhide);
    EXPECT_EQ(p.last_update, 0.f);
}

TEST_F(PointTest, ComesBackMoreThanThreeSecondsAfterLeaving) {
    point->Hide();
    EXPECT_FALSE(visible->activeSelf());
    run(1.f);
    EXPECT_FALSE(visible->activeSelf());  // hiding alone never brings it back

    point->Unhide();
    EXPECT_TRUE(point->unhide);
    run(3.f);
    EXPECT_FALSE(visible->activeSelf()) << "exactly 3 s is not yet more than 3 s";
    // One more frame makes 3.25 s, the first time past the limit; the flag is then cleared as
    // well.
    run(kFrame);
    EXPECT_TRUE(visible->activeSelf());
    EXPECT_FALSE(point->unhide);
}

TEST_F(PointTest, LeavingAgainRestartsTheDelay) {
    point->Hide();
    point->Unhide();
    run(2.f);
    point->Unhide();
    run(2.f);  // 4 s after the first leave, 2 s after the second
    EXPECT_FALSE(visible->activeSelf());
    run(1.f + kFrame);
    EXPECT_TRUE(visible->activeSelf());
}

TEST_F(PointTest, PausedClockHoldsTheReturn) {
    point->Hide();
    point->Unhide();
    gw::Time::setTimeScale(0.f);
    // This still steps 40 frames, but at time scale 0 the clock stands still, so the delay has not
    // begun to run down.
    run(10.f);
    EXPECT_FALSE(visible->activeSelf());
    gw::Time::setTimeScale(1.f);
    run(3.f + kFrame);
    EXPECT_TRUE(visible->activeSelf());
}

TEST_F(PointTest, MissingMarkerPartIsHarmless) {
    point->to_hide = nullptr;
    point->Hide();
    point->Unhide();
    // The delay runs out and clears the flag even with nothing to switch on.
    run(4.f);
    EXPECT_FALSE(point->unhide);
}

}  // namespace
