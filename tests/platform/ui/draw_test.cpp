/*
 * Builds small widget trees under a UIRoot, collects their draw commands and checks order,
 * rectangles, colours, fills, borders and clips. Widgets are placed around the screen centre with
 * y pointing up, while a command's rect starts at the top-left corner with y pointing down, so the
 * expected numbers convert between the two on a 1280 x 720 screen. A test that collects twice
 * clears its vector in between. The HUD and follow tests also step the engine, since text ages and
 * tags move as time advances.
 */
#include "ui_fixture.h"

#include "platform/ui/hud.h"

using namespace gw;

namespace {

class DrawTest : public gwtest::UITest {};

TEST_F(DrawTest, CommandsUseCanvasCoordinatesAndDepthOrder) {
    // The widgets are created in the depth order 3, 1, 2, so a list in creation order would fail
    // the checks below.
    Sprite* top = widget("top", {0, 0}, {100, 50}, 3);
    top->spriteName = "btn";
    top->atlas = "hud";
    Sprite* back = widget("back", {-640, 360}, {200, 100}, 1);  // pivot at the top-left corner of the screen
    back->pivot = {0, 1};
    back->color = Color(0, 0, 1, 0.5f);
    Label* text = widget<Label>("text", {0, 0}, {100, 50}, 2);
    text->setText("[ff0000]A[-]b");
    text->color = Color(1, 1, 1, 0.5f);

    std::vector<UIDrawCommand> cmds;
    root->collectDrawList(cmds);
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_EQ(cmds[0].widget, back);
    EXPECT_EQ(cmds[0].kind, UIDrawCommand::Kind::Rect);
    // The pivot is the widget's top-left corner, placed at (-640, 360): x is 640 - 640 = 0 and y
    // is 360 - 360 = 0.
    EXPECT_FLOAT_EQ(cmds[0].rect.x, 0);
    EXPECT_FLOAT_EQ(cmds[0].rect.y, 0);
    EXPECT_FLOAT_EQ(cmds[0].rect.w, 200);
    EXPECT_FLOAT_EQ(cmds[0].color.a, 0.5f);
    EXPECT_EQ(cmds[1].kind, UIDrawCommand::Kind::Text);
    ASSERT_EQ(cmds[1].runs.size(), 2u);
    // The code gives only red, green and blue, so the run takes its alpha of 0.5 from the label.
    EXPECT_EQ(cmds[1].runs[0].color, Color(1, 0, 0, 0.5f));
    EXPECT_EQ(cmds[1].runs[1].color, Color(1, 1, 1, 0.5f));
    EXPECT_EQ(cmds[2].kind, UIDrawCommand::Kind::Sprite);
    EXPECT_EQ(cmds[2].sprite, "btn");
    // The default pivot is the middle, so half the size comes off the centre: 640 - 50 = 590
    // across and 360 - 25 = 335 down.
    EXPECT_FLOAT_EQ(cmds[2].rect.x, 640 - 50);
    EXPECT_FLOAT_EQ(cmds[2].rect.y, 360 - 25);

    // Hidden widgets draw nothing.
    text->setVisible(false);
    // Switching off the whole object must have the same effect as setVisible(false) on the widget,
    // leaving only the top sprite in the list.
    back->gameObject().setActive(false);
    cmds.clear();
    root->collectDrawList(cmds);
    EXPECT_EQ(cmds.size(), 1u);
}

TEST_F(DrawTest, FilledSpritesAreCutAndRotationIsReported) {
    Sprite* bar = widget("bar", {0, 0}, {200, 20});
    bar->type = SpriteType::Filled;
    bar->setFillAmount(0.25f);
    Sprite* vert = widget("vert", {300, 0}, {20, 200});
    vert->type = SpriteType::Filled;
    vert->fillDirection = FillDirection::Vertical;
    vert->fillAmount = 0.5f;
    Sprite* turned = widget("turned", {-300, 0}, {50, 50});
    turned->transform().setLocalEulerAngles({0, 0, 30});
    Sprite* empty = widget("empty", {0, 100}, {50, 50});
    empty->type = SpriteType::Filled;
    empty->fillAmount = 0;

    std::vector<UIDrawCommand> cmds;
    root->collectDrawList(cmds);
    ASSERT_EQ(cmds.size(), 3u);  // the empty fill draws nothing
    // The full bar spans x 540 to 740. A fill of 0.25 keeps the left 200 * 0.25 = 50 units, and uv
    // shrinks by the same share so that the picture is cut rather than squeezed.
    EXPECT_FLOAT_EQ(cmds[0].rect.x, 540);
    EXPECT_FLOAT_EQ(cmds[0].rect.w, 50);
    EXPECT_FLOAT_EQ(cmds[0].uv.z, 0.25f);
    // Vertical fill grows from the bottom: the upper half is cut away.
    EXPECT_FLOAT_EQ(cmds[1].rect.y, 360);
    // The whole sprite spans y 260 to 460 on the canvas. Half of its height is 100, and the lower
    // half starts at 360.
    EXPECT_FLOAT_EQ(cmds[1].rect.h, 100);
    EXPECT_FLOAT_EQ(cmds[1].uv.w, 0.5f);
    // The angle is reported beside the rect, in degrees and with the sign set on the transform.
    EXPECT_NEAR(cmds[2].rotation, 30, 1e-3);
}

TEST_F(DrawTest, SlicedBordersComeFromContentAndRadialFillsKeepTheWholeRect) {
    // Type and fill direction are stored as numbers in the scene, so the checks on Sliced and
    // Radial360 also pin those enum values: reordering the enums would change what existing scenes
    // mean.
    const char* scene = R"({"objects": [{"name": "Root", "components": [{"type": "UIRoot"}], "children": [
        {"name": "Panel", "components": [{"type": "Sprite", "size": [300, 120], "spriteName": "panel",
                                          "spriteType": 1, "border": [12, 8, 12, 20]}]},
        {"name": "Gauge", "components": [{"type": "Sprite", "size": [80, 80], "spriteType": 3,
                                          "fillDirection": 4, "fillAmount": 0.3}]}]}]})";
    ASSERT_NE(engine.loadSceneFromText("ui", scene, LoadMode::Additive), nullptr);
    auto* gauge = engine.find("Root/Gauge")->getComponent<Sprite>();
    gauge->border = {-4, 2, 2, 2};  // negative borders mean nothing
    std::vector<UIDrawCommand> cmds;
    // The list comes from the UIRoot loaded with the scene, not from the fixture's root.
    engine.find("Root")->getComponent<UIRoot>()->collectDrawList(cmds);
    ASSERT_EQ(cmds.size(), 2u);
    // Both widgets have the same depth, so the commands are told apart by widget and not by
    // position in the list.
    const UIDrawCommand& panel = cmds[0].widget == gauge ? cmds[1] : cmds[0];
    const UIDrawCommand& round = cmds[0].widget == gauge ? cmds[0] : cmds[1];
    EXPECT_EQ(panel.spriteType, SpriteType::Sliced);
    EXPECT_EQ(panel.border, Vec4(12, 8, 12, 20));
    EXPECT_EQ(round.kind, UIDrawCommand::Kind::Rect);  // a plain-colour gauge
    EXPECT_EQ(round.fillDirection, FillDirection::Radial360);
    EXPECT_FLOAT_EQ(round.fillAmount, 0.3f);
    // A radial fill cannot be expressed as a smaller rectangle. The rect and uv stay whole, and
    // fillDirection and fillAmount go along in the command for the drawing side to apply.
    EXPECT_FLOAT_EQ(round.rect.w, 80);
    EXPECT_EQ(round.uv, Vec4(0, 0, 1, 1));
    // Each side is limited on its own: -4 becomes 0 while the three valid sides keep their 2.
    EXPECT_EQ(round.border, Vec4(0, 2, 2, 2));
}

TEST_F(DrawTest, ScrollViewsClipWhatIsBelowThem) {
    auto* view = widget<ScrollView>("view", {0, 0}, {200, 100});
    // This is the nested view, a child of the first. It covers x 590 to 790 and y 260 to 460, so
    // it sticks out of its parent on the right, above and below.
    auto* outer = widget<ScrollView>("inner", {50, 0}, {200, 200}, 0, &view->transform());
    Sprite* item = widget("item", {0, 0}, {50, 50}, 1, &outer->transform());
    Sprite* free = widget("free", {0, 0}, {50, 50}, 1);
    std::vector<UIDrawCommand> cmds;
    root->collectDrawList(cmds);
    const UIDrawCommand* ci = nullptr;
    const UIDrawCommand* cf = nullptr;
    // Commands are found by widget, so the test does not depend on what the views themselves draw.
    // The pointers stay valid because cmds is not changed afterwards.
    for (auto& c : cmds) {
        if (c.widget == item) ci = &c;
        if (c.widget == free) cf = &c;
    }
    ASSERT_TRUE(ci && cf);
    ASSERT_TRUE(ci->clipped);
    // The intersection of both views: x 590..740, y 310..410.
    EXPECT_FLOAT_EQ(ci->clip.x, 590);
    EXPECT_FLOAT_EQ(ci->clip.w, 150);
    EXPECT_FLOAT_EQ(ci->clip.y, 310);
    EXPECT_FLOAT_EQ(ci->clip.h, 100);
    // This sprite overlaps the views on screen but hangs under the root: clipping follows the
    // hierarchy, not the position.
    EXPECT_FALSE(cf->clipped);
}

TEST_F(DrawTest, HudTextStacksFadesAndExpires) {
    auto* hud = widget<HudText>("tag", {0, 100}, {10, 10});
    hud->fontSize = 45;
    hud->fadeTime = 1;
    // The long stay keeps this line alive for the whole test, so only the second one fades and
    // expires.
    hud->add("Player", Color::white(), 86400);
    hud->add("+100", Color::green(), 1);
    engine.step(0.25f);
    engine.step(0.25f);
    std::vector<UIDrawCommand> cmds;
    root->collectDrawList(cmds);
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].runs[0].text, "+100");  // newest at the bottom
    // Canvas y grows downwards, so the larger y is the lower line.
    EXPECT_GT(cmds[0].rect.y, cmds[1].rect.y);
    EXPECT_FLOAT_EQ(cmds[0].fontSize, 45);
    // Half-way through its fade the short one is fainter and has risen.
    for (int i = 0; i < 4; ++i) engine.step(0.25f);
    cmds.clear();
    root->collectDrawList(cmds);
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_NEAR(cmds[0].runs[0].color.a, 0.5f, 1e-3);
    // The anchor at y = 100 is canvas 260, and one line of 45 puts the top at 215. After 1.5 s
    // half of the 1 s fade has passed, which lifts it by half of riseSpeed.
    EXPECT_NEAR(cmds[0].rect.y, 360 - 100 - 45 - 0.5f * hud->riseSpeed, 1e-2);
    for (int i = 0; i < 4; ++i) engine.step(0.25f);  // 2.5 s: the short one is gone
    EXPECT_EQ(hud->entries().size(), 1u);
    EXPECT_EQ(hud->entries()[0].text, "Player");
}

TEST_F(DrawTest, FollowTargetTracksAProjectedWorldPoint) {
    GameObject* tagObj = engine.createObject("tag", &rootObj->transform());
    GameObject* child = engine.createObject("text", &tagObj->transform());
    GameObject* car = engine.createObject("car");
    car->transform().setPosition({10, 2, 30});
    auto* f = tagObj->addComponent<FollowTarget>();
    f->target = Ref<Transform>(&car->transform());
    f->worldOffset = {0, 1, 0};
    // A stand-in camera: x and y map to pixels around the screen centre, z < 0 is behind.
    f->projection = [](const Vec3& w) -> std::optional<ScreenPoint> {
        return ScreenPoint{{640 + w.x * 10, 360 + w.y * 10}, w.z > 0};
    };
    engine.step(0.02f);
    Vec3 p = tagObj->transform().localPosition();
    // The point followed is (10, 2, 30) plus the offset, or (10, 3, 30). It projects to pixel
    // (740, 390), which lies (100, 30) from the screen centre.
    EXPECT_NEAR(p.x, 100, 1e-3);
    EXPECT_NEAR(p.y, 30, 1e-3);
    EXPECT_TRUE(child->activeSelf());
    car->transform().setPosition({0, 0, -5});
    engine.step(0.02f);
    EXPECT_FALSE(f->targetVisible());
    // The child's own active flag is switched, not that of the tag carrying FollowTarget. The next
    // step can therefore still run the component and show the child again.
    EXPECT_FALSE(child->activeSelf());
    car->transform().setPosition({0, 0, 5});
    engine.step(0.02f);
    EXPECT_TRUE(child->activeSelf());
}

}  // namespace
