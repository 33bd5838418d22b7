#include "ui_fixture.h"

using namespace gw;
using gwtest::MessageLog;

namespace {

class SliderTest : public gwtest::UITest {
protected:
    // A 400-wide horizontal slider centred at (0, -100), with a thumb and a filled foreground.
    void build(int steps = 0) {
        Sprite* bg = widget("slider", {0, -100}, {400, 40});
        sliderObj = &bg->gameObject();
        fg = widget("fill", {-200, 0}, {400, 40}, 1, &bg->transform());
        fg->pivot = {0, 0.5f};
        fg->type = SpriteType::Filled;
        fg->raycastTarget = false;
        thumbW = widget("thumb", {0, 0}, {60, 60}, 2, &bg->transform());
        slider = sliderObj->addComponent<Slider>();
        slider->foreground = Ref<Widget>(fg);
        slider->thumb = Ref<Transform>(&thumbW->transform());
        slider->numberOfSteps = steps;
        log = sliderObj->addComponent<MessageLog>();
        slider->onChange.add([this](float v) { changes.push_back(v); });
        slider->onPress.add([this](bool d) { presses.push_back(d); });
        slider->onRelease.add([this] { ++releases; });
        engine.step(0.02f);  // starts: the thumb stops taking input of its own
    }
    GameObject* sliderObj = nullptr;
    Slider* slider = nullptr;
    Sprite* fg = nullptr;
    Sprite* thumbW = nullptr;
    MessageLog* log = nullptr;
    std::vector<float> changes;
    std::vector<bool> presses;
    int releases = 0;
};

TEST_F(SliderTest, PressAndDragSetTheValueAlongTheTrack) {
    build();
    EXPECT_FLOAT_EQ(slider->value(), 1.f);
    // The thumb sits at the right end; pressing on it goes to the slider, which jumps to the point.
    press({100, -100});
    EXPECT_NEAR(slider->value(), 0.75f, 1e-5);
    move({-100, -90});
    EXPECT_NEAR(slider->value(), 0.25f, 1e-5);
    EXPECT_NEAR(fg->fillAmount, 0.25f, 1e-5);
    EXPECT_NEAR(thumbW->uiPosition().x, -100, 1e-3);
    // Dragged past the end (and off the widget) the value is clamped.
    move({-600, 200});
    EXPECT_FLOAT_EQ(slider->value(), 0.f);
    EXPECT_TRUE(slider->held());
    release({-600, 200});
    EXPECT_FALSE(slider->held());
    EXPECT_FLOAT_EQ(slider->value(), 0.f);  // release does not move it

    ASSERT_EQ(changes.size(), 3u);
    EXPECT_NEAR(changes[0], 0.75f, 1e-5);
    EXPECT_NEAR(changes[1], 0.25f, 1e-5);
    EXPECT_FLOAT_EQ(changes[2], 0.f);
    EXPECT_EQ(presses, (std::vector<bool>{true, false}));
    EXPECT_EQ(releases, 1);
    // Behaviours beside the slider hear the press and the release (a pedal springs back on release).
    EXPECT_EQ(log->count("OnPress(true)"), 1);
    EXPECT_EQ(log->count("OnPress(false)"), 1);
}

TEST_F(SliderTest, CodeSetsTheValueWithChangeEventsAndSteps) {
    build(5);  // 0, 0.25, 0.5, 0.75, 1
    slider->setValue(0.6f);
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    slider->setValue(0.55f);  // the same step: no event
    slider->setValue(-3.f);
    slider->setValueSilently(1.f);
    EXPECT_EQ(changes, (std::vector<float>{0.5f, 0.f}));
    EXPECT_FLOAT_EQ(fg->fillAmount, 1.f);
    // A disabled slider takes no input.
    slider->setIsEnabled(false);
    press({-200, -100});
    release({-200, -100});
    EXPECT_FLOAT_EQ(slider->value(), 1.f);
    EXPECT_TRUE(presses.empty());
}

TEST_F(SliderTest, ProgressBarResizesAPlainForeground) {
    Sprite* bg = widget("bar", {0, 0}, {300, 20});
    Sprite* fill = widget("fill", {-150, 0}, {300, 20}, 1, &bg->transform());
    fill->pivot = {0, 0.5f};
    auto* bar = bg->gameObject().addComponent<ProgressBar>();
    bar->foreground = Ref<Widget>(fill);
    engine.step(0.02f);
    bar->setValue(0.55f);
    EXPECT_NEAR(fill->size.x, 165, 1e-3);
    bar->setValue(2.f);
    EXPECT_NEAR(fill->size.x, 300, 1e-3);
}

}  // namespace
