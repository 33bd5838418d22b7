/*
 * Runs tweens by stepping the engine in frames of 0.1 s and compares alpha, position and scale
 * with values worked out by hand. Progress is linear: the tween's factor goes from 0 to 1 over the
 * duration, after any delay, and picks a point between from and to. The tests also cover the
 * finished event, reverse play, paused game time and the ping-pong style.
 */
#include "ui_fixture.h"

#include "platform/ui/tween.h"

using namespace gw;

namespace {

class TweenTest : public gwtest::UITest {};

TEST_F(TweenTest, AlphaTimelineWithDelayAndOneFinishedEvent) {
    Sprite* cover = widget("cover", {0, 0}, {1280, 720});
    auto* tw = cover->gameObject().addComponent<TweenAlpha>();
    // Disabled first so that the tween waits until its fields are set; playForward() then starts
    // it.
    tw->setEnabled(false);
    int finished = 0;
    tw->onFinished.add([&] { ++finished; });
    // As the menu does: delay 2 s, 2.5 s from 1 to 0.
    tw->delay = 2;
    tw->duration = 2.5f;
    tw->from = 1;
    tw->to = 0;
    tw->playForward();
    struct Point {
        int frame;  // frames of 0.1 s after play
        float alpha;
    } points[] = {{10, 1.f}, {20, 1.f}, {25, 0.8f}, {30, 0.6f}, {40, 0.2f}, {44, 0.04f}};
    // The counter carries on from point to point, so the frames are totals since play. Frame 25 is
    // 0.5 s past the delay: 1 - 0.5 / 2.5 = 0.8.
    int frame = 0;
    for (const Point& p : points) {
        for (; frame < p.frame; ++frame) engine.step(0.1f);
        EXPECT_NEAR(cover->alpha(), p.alpha, 1e-3) << "frame " << p.frame;
        EXPECT_TRUE(tw->isPlaying());
    }
    for (; frame < 45; ++frame) engine.step(0.1f);
    EXPECT_NEAR(cover->alpha(), 0.f, 1e-5);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(tw->isPlaying());
    // Further steps must not raise the event a second time.
    for (int i = 0; i < 10; ++i) engine.step(0.1f);
    EXPECT_EQ(finished, 1);

    // Back again: reverse from the end, no delay this time.
    tw->delay = 0;
    tw->playReverse();
    for (int i = 0; i < 25; ++i) engine.step(0.1f);
    EXPECT_NEAR(cover->alpha(), 1.f, 1e-5);
    EXPECT_EQ(finished, 2);
}

TEST_F(TweenTest, ChildrenInheritAFadedParentsAlpha) {
    Widget* panel = widget<Widget>("panel", {0, 0}, {400, 400});
    Label* text = widget<Label>("text", {0, 0}, {100, 20}, 1, &panel->transform());
    text->color = Color(1, 0, 0, 0.5f);
    panel->setAlpha(0.5f);
    // The label's own 0.5 is multiplied by the panel's 0.5, giving 0.25.
    EXPECT_FLOAT_EQ(text->finalAlpha(), 0.25f);
}

TEST_F(TweenTest, UnscaledTweensRunWhileTheGameIsPaused) {
    GameObject* go = engine.createObject("pos", &rootObj->transform());
    auto* scaled = go->addComponent<TweenPosition>();
    scaled->from = {0, 0, 0};
    scaled->to = {100, 0, 0};
    scaled->duration = 1;
    GameObject* go2 = engine.createObject("scale", &rootObj->transform());
    auto* unscaled = go2->addComponent<TweenScale>();
    unscaled->from = Vec3(1);
    unscaled->to = Vec3(2);
    unscaled->duration = 1;
    unscaled->ignoreTimeScale = true;
    engine.time().timeScale = 0;
    // With the time scale at 0 the steps add 0.5 s of unscaled time only, so the scale gets
    // halfway from 1 to 2 and the position stays put.
    for (int i = 0; i < 5; ++i) engine.step(0.1f);
    EXPECT_NEAR(go->transform().localPosition().x, 0, 1e-4);
    EXPECT_NEAR(go2->transform().localScale().x, 1.5f, 1e-3);
    engine.time().timeScale = 1;
    for (int i = 0; i < 5; ++i) engine.step(0.1f);
    EXPECT_NEAR(go->transform().localPosition().x, 50, 1e-2);
}

TEST_F(TweenTest, LoopAndPingPongKeepRunning) {
    GameObject* go = engine.createObject("p", &rootObj->transform());
    auto* tw = go->addComponent<TweenPosition>();
    tw->to = {10, 0, 0};
    tw->duration = 1;
    tw->style = Tweener::Style::PingPong;
    int finished = 0;
    tw->onFinished.add([&] { ++finished; });
    for (int i = 0; i < 15; ++i) engine.step(0.1f);  // 1.5 s: out and halfway back
    EXPECT_NEAR(go->transform().localPosition().x, 5, 1e-2);
    EXPECT_FALSE(tw->forward());
    EXPECT_TRUE(tw->isPlaying());
    // Turning round at an end is not finishing, so the event stays silent.
    EXPECT_EQ(finished, 0);
    tw->resetToBeginning();
    // With the tween disabled and no step following, the position can only come from
    // setTweenFactor itself: 0.3 * 10 = 3.
    tw->setEnabled(false);
    tw->setTweenFactor(0.3f);
    EXPECT_NEAR(go->transform().localPosition().x, 3, 1e-4);
}

}  // namespace
