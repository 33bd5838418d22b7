/*
 * Checks that Popup queues messages, shows them in order with more than three seconds between
 * them, and picks the label colour and sound from the colour code. PopupText only adds to the
 * queue, and engine steps later take entries out; ExecutePopup shows a message directly. The
 * fixture steps the engine frame by frame and logs what appears on the label, so tests can compare
 * text, colour and time afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/popup.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/engine.h"
#include "platform/engine/time.h"
#include "platform/ui/widget.h"

namespace {

class PopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        gw::GameObject* hud = engine.createObject("popup");
        popup = hud->addComponent<Popup>();
        gw::GameObject* txt = engine.createObject("txt_popup", &hud->transform());
        label = txt->addComponent<gw::Label>();
        txt->setActive(false);
        popup->txt_popup = label;
        popup->color_red = gw::Color(0.9f, 0.1f, 0.1f, 1);
        popup->color_green = gw::Color(0.1f, 0.9f, 0.1f, 1);
        popup->color_blue = gw::Color(0.1f, 0.1f, 0.9f, 1);
        green = makeSource(hud, "green");
        red = makeSource(hud, "red");
        popup->audio_green = green;
        popup->audio_red = red;
        engine.step(kFrame);
    }
    gw::AudioSource* makeSource(gw::GameObject* parent, const std::string& name) {
        auto* s = engine.createObject(name, &parent->transform())->addComponent<gw::AudioSource>();
        // With this off, a source plays only when the popup starts it, which the sound checks rely
        // on.
        s->playOnAwake = false;
        s->setClip(gw::AudioClip::createSilent(name, 1.f));
        return s;
    }
    void step() {
        engine.step(kFrame);
        // An entry is added only when the text changes, so a message that stays up for many frames
        // is logged once. Two equal texts in a row would count as one, so tests that count entries
        // need distinct texts.
        if (label->gameObject().activeSelf() && (shown.empty() || shown.back().text != label->text))
            shown.push_back({label->text, gw::Time::time(), label->color});
    }
    void run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += kFrame) step();
    }
    struct Shown {
        std::string text;
        float at;
        gw::Color color;
    };
    static constexpr float kFrame = 0.25f;
    gw::Engine engine;
    Popup* popup = nullptr;
    gw::Label* label = nullptr;
    gw::AudioSource* green = nullptr;
    gw::AudioSource* red = nullptr;
    std::vector<Shown> shown;
};

TEST_F(PopupTest, QueuedInOneFrameTheyComeOutThreeSecondsApartInOrder) {
    run(3.f);  // the clock is past the first interval
    popup->PopupText("GOOD JOB!", Popup::Green);
    popup->PopupText("+1000 XP", Popup::Blue);
    popup->PopupText("WRONG VEHICLE", Popup::Red);
    // All three are still waiting, because no step has run since they were queued.
    EXPECT_EQ(popup->popups_stack.size(), 3u);
    run(10.f);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "GOOD JOB!");
    EXPECT_EQ(shown[1].text, "+1000 XP");
    EXPECT_EQ(shown[2].text, "WRONG VEHICLE");
    EXPECT_EQ(shown[0].color, popup->color_green);
    EXPECT_EQ(shown[1].color, popup->color_blue);
    EXPECT_EQ(shown[2].color, popup->color_red);
    // More than 3 s apart, by the first frame after the interval.
    EXPECT_FLOAT_EQ(shown[1].at - shown[0].at, 3.f + kFrame);
    // Twelve frames of 0.25 s make exactly 3 s, which is not enough, so each message follows on
    // the thirteenth, 3.25 s after the one before.
    EXPECT_FLOAT_EQ(shown[2].at - shown[1].at, 3.f + kFrame);
    EXPECT_TRUE(popup->popups_stack.empty());
}

TEST_F(PopupTest, TheFirstPopupWaitsForTheIntervalFromTheStart) {
    popup->PopupText("early", Popup::Blue);
    run(2.5f);
    EXPECT_TRUE(shown.empty());
    run(1.f);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_GT(shown[0].at, 3.f);
}

TEST_F(PopupTest, ColourPicksLabelColourAndSound) {
    struct Case {
        int colour;
        bool greenSound, redSound;
    };
    const Case cases[] = {{Popup::Red, false, true}, {Popup::Green, true, false}, {Popup::Blue, false, false},
                          {7, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        // No step runs inside this loop, so a sound started by an earlier case would still be
        // playing if it were not stopped.
        green->stop();
        red->stop();
        // This grey matches none of the popup colours, so the unknown code 7 can be seen to leave
        // the label colour alone.
        const gw::Color before(0.3f, 0.3f, 0.3f, 1);
        label->color = before;
        popup->ExecutePopup("t" + std::to_string(c.colour), c.colour);
        EXPECT_TRUE(label->gameObject().activeSelf());
        EXPECT_EQ(label->text, "t" + std::to_string(c.colour));
        const gw::Color want = c.colour == Popup::Red     ? popup->color_red
                               : c.colour == Popup::Green ? popup->color_green
                               : c.colour == Popup::Blue  ? popup->color_blue
                                                          : before;
        EXPECT_EQ(label->color, want);
        EXPECT_EQ(green->isPlaying(), c.greenSound);
        EXPECT_EQ(red->isPlaying(), c.redSound);
        // A direct call also stamps the time of the last popup, just as the clock stands now.
        EXPECT_FLOAT_EQ(popup->last_update_execute, gw::Time::time());
    }
}

TEST_F(PopupTest, HiddenForThePauseAQueuedPopupStillComesOut) {
    run(3.f);
    popup->PopupText("one", Popup::Green);
    popup->PopupText("two", Popup::Green);
    run(kFrame);
    ASSERT_EQ(shown.size(), 1u);
    // Hiding switches the label off but keeps the queue, so "two" comes out after the usual 3.25 s
    // and switches the label on again.
    popup->HideWhenPaused();
    EXPECT_FALSE(label->gameObject().activeSelf());
    run(3.25f);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "two");
    EXPECT_TRUE(label->gameObject().activeSelf());
}

TEST_F(PopupTest, WithoutALabelTheQueueStillDrains) {
    // Only the popup loses its label; the fixture keeps its own pointer, which step() still reads.
    popup->txt_popup = nullptr;
    popup->PopupText("lost", Popup::Red);
    run(3.5f);
    EXPECT_TRUE(popup->popups_stack.empty());
}

}  // namespace

namespace {

TEST(PopupAnimation, EachShownPopupPlaysTheAppearClip) {
    gw::Engine engine;
    gw::GameObject* hud = engine.createObject("popup");
    auto* popup = hud->addComponent<Popup>();
    auto* anim = hud->addComponent<gw::Animation>();
    // Without this the clip could start on its own and the check would prove nothing about
    // ExecutePopup.
    anim->playAutomatically = false;
    auto clip = std::make_shared<gw::AnimationClip>();
    clip->name = "popup_appear";
    clip->length = 1.f;
    clip->wrapMode = gw::WrapMode::Once;
    anim->addClip(clip);
    popup->anim = anim;
    // No label is set on this popup, so the clip has to play whether or not there is text to fill
    // in.
    popup->ExecutePopup("hello", Popup::Blue);
    EXPECT_TRUE(anim->isPlaying("popup_appear"));
}

}  // namespace
