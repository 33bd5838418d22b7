/*
 * Checks how FlyPanel shows and hides its content object, with and without slide clips, and how
 * ReturningSlider turns press messages into a flag on MainGameplay. The fixture builds a real
 * engine with a panel, a content child and half-second clips, and time moves only when a test
 * steps that engine. Except where the first frame itself is tested, a step comes before Show or
 * Hide so that the panel has already started. MainGameplay::paused is static and outlives a test,
 * so the fixture clears it before and after each one.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/fly_panel.h"
#include "core/main_gameplay.h"
#include "core/returning_slider.h"
#include "platform/anim/animation.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"

namespace {

// Every clip built here has the same motion, from y = 683 to 0, so tests tell clips apart by name
// alone. WrapMode::Once lets playback end by itself, which the slide-out tests wait for.
std::shared_ptr<gw::AnimationClip> slideClip(const std::string& name, float length) {
    auto c = std::make_shared<gw::AnimationClip>();
    c->name = name;
    c->length = length;
    c->wrapMode = gw::WrapMode::Once;
    gw::TransformTrack t;
    t.position = {{0.f, gw::Vec3(0, 683, 0)}, {length, gw::Vec3(0, 0, 0)}};
    c->transformTracks.push_back(t);
    return c;
}

class FlyPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainGameplay::paused = false;
        gw::GameObject* holder = engine.createObject("Panel_Pause");
        content = engine.createObject("content", &holder->transform());
        animation = content->addComponent<gw::Animation>();
        animation->playAutomatically = false;
        for (const char* clip : {"top_slide_anim", "bottom_slide_in", "out_slide_anim"})
            animation->addClip(slideClip(clip, 0.5f));
        panel = holder->addComponent<FlyPanel>();
        panel->main_obj = content;
    }
    void TearDown() override { MainGameplay::paused = false; }
    void run(float seconds) {
        // The 1e-4 margin absorbs rounding in the summed t, which could otherwise add a frame:
        // run(0.25f) takes five steps of 0.05 s.
        for (float t = 0; t < seconds - 1e-4f; t += kFrame) engine.step(kFrame);
    }
    static constexpr float kFrame = 0.05f;
    gw::Engine engine;
    gw::GameObject* content = nullptr;
    gw::Animation* animation = nullptr;
    FlyPanel* panel = nullptr;
};

TEST_F(FlyPanelTest, StartTakesTheAnimationAndHidesWhenAsked) {
    panel->start_hidden = true;
    engine.step(kFrame);
    EXPECT_EQ(panel->anim.get(), animation);
    EXPECT_FALSE(content->activeSelf());
    EXPECT_FALSE(panel->active);
}

TEST_F(FlyPanelTest, AnimatedShowSlidesFromTheTopOrFromBelowOnTablets) {
    engine.step(kFrame);
    for (bool tablet : {false, true}) {
        SCOPED_TRACE(tablet ? "tablet" : "phone");
        panel->Hide(false);
        panel->tablet = tablet;
        // Starting from an unrelated position means that finding (0, 683, 0) below proves Show
        // applied the clip's first key at once, before any step.
        content->transform().setLocalPosition({5, 5, 5});
        panel->Show(true);
        EXPECT_TRUE(panel->active);
        EXPECT_TRUE(content->activeSelf());
        EXPECT_EQ(content->transform().localPosition(), gw::Vec3(0, 683, 0));
        EXPECT_TRUE(animation->isPlaying(tablet ? "bottom_slide_in" : "top_slide_anim"));
        EXPECT_FALSE(animation->isPlaying(tablet ? "top_slide_anim" : "bottom_slide_in"));
    }
    // Without animation the panel is just switched on where it stands.
    panel->Hide(false);
    // Playback is stopped here so that the final isPlaying check judges Show(false) alone, not a
    // clip left from the loop.
    animation->stop();
    content->transform().setLocalPosition({5, 5, 5});
    panel->Show(false);
    EXPECT_TRUE(panel->active);
    EXPECT_EQ(content->transform().localPosition(), gw::Vec3(5, 5, 5));
    EXPECT_FALSE(animation->isPlaying());
}

TEST_F(FlyPanelTest, AnimatedHideWaitsForTheSlideOut) {
    engine.step(kFrame);
    panel->Show(false);
    panel->Hide(true);
    EXPECT_TRUE(animation->isPlaying("out_slide_anim"));
    // This is halfway through the 0.5 s clip; the later run(0.5f) brings the total to 0.75 s, past
    // its end.
    run(0.25f);
    EXPECT_TRUE(panel->active) << "still counts as shown while sliding out";
    EXPECT_TRUE(content->activeSelf());
    run(0.5f);
    EXPECT_FALSE(panel->active);
    EXPECT_FALSE(content->activeSelf());
}

TEST_F(FlyPanelTest, AnimatedHideWhilePausedTakesEffectAtOnce) {
    engine.step(kFrame);
    panel->Show(true);
    MainGameplay::paused = true;
    gw::Time::setTimeScale(0.f);  // as the pause does in single player: a clip would never end
    panel->Hide(true);
    EXPECT_FALSE(panel->active);
    EXPECT_FALSE(content->activeSelf());
    EXPECT_FALSE(animation->isPlaying("out_slide_anim"));
}

TEST_F(FlyPanelTest, ShowDuringASlideOutIsNotUndoneWhenItEnds) {
    engine.step(kFrame);
    panel->Show(false);
    panel->Hide(true);
    // 0.3 s of the slide-out is left at this point, so the 2 s run below passes the moment when
    // the old hide would have switched the content off.
    run(0.2f);
    panel->Show(true);  // e.g. the next message comes up while the last one leaves
    run(2.f);
    EXPECT_TRUE(panel->active);
    EXPECT_TRUE(content->activeSelf());
}

TEST_F(FlyPanelTest, HideAtOnceCancelsAPendingSlideOut) {
    engine.step(kFrame);
    panel->Show(false);
    panel->Hide(true);
    // The immediate hide must also drop the pending one. Otherwise the 1 s run would reach the end
    // of the 0.5 s slide-out and switch off the panel that was shown again.
    panel->Hide(false);
    EXPECT_FALSE(panel->active);
    panel->Show(false);
    run(1.f);
    EXPECT_TRUE(content->activeSelf());
}

TEST_F(FlyPanelTest, WithoutAnimationAnAnimatedHideEndsAtOnce) {
    // Neither object gets an Animation, so there is no clip whose end Hide(true) could wait for.
    gw::GameObject* bare = engine.createObject("bare");
    gw::GameObject* part = engine.createObject("part", &bare->transform());
    auto* p = bare->addComponent<FlyPanel>();
    p->main_obj = part;
    engine.step(kFrame);
    p->Show(true);
    EXPECT_TRUE(p->active);
    p->Hide(true);
    EXPECT_FALSE(p->active);
    EXPECT_FALSE(part->activeSelf());
}

TEST_F(FlyPanelTest, ShownBeforeItsFirstFrameStillSlides) {
    // No step has run yet, so Show itself has to find the Animation on the content object.
    panel->Show(true);
    EXPECT_EQ(panel->anim.get(), animation);
    EXPECT_TRUE(animation->isPlaying("top_slide_anim"));
}

// ---- returning slider ---------------------------------------------------------------------------

TEST(ReturningSliderTest, PressAndReleaseDecideWhetherSlidersSpringBack) {
    gw::Engine engine;
    auto* main = engine.createObject("Controller")->addComponent<MainGameplay>();
    EXPECT_FALSE(main->canreturn_slider) << "no slider springs back before one was let go";
    EXPECT_EQ(MainGameplay::Instance(), main);
    gw::GameObject* sliderObj = engine.createObject("slider_garbage");
    auto* rs = sliderObj->addComponent<ReturningSlider>();
    rs->main = main;

    EXPECT_TRUE(sliderObj->sendMessage("OnPress", std::any(true)));
    EXPECT_FALSE(main->canreturn_slider);
    sliderObj->sendMessage("OnPress", std::any(false));
    EXPECT_TRUE(main->canreturn_slider);
    rs->OnPress(true);
    EXPECT_FALSE(main->canreturn_slider);

    // A message of the wrong shape changes nothing.
    EXPECT_FALSE(sliderObj->sendMessage("OnPress", std::any(3)));
    EXPECT_FALSE(main->canreturn_slider);

    rs->main = nullptr;
    // The capture has to exist before the call, as it is what proves that a release without a
    // controller is logged.
    gw::LogCapture log;
    rs->OnPress(false);
    EXPECT_TRUE(log.contains("no drive controller"));
}

}  // namespace
