/*
 * Runs grids, text inputs, text lists and controls loaded from a scene through the shared UI
 * fixture, and checks the resulting positions, texts and callbacks. Each test steps the engine
 * once after building its objects, so that they are set up before anything is checked. After that,
 * injected taps, keys and typed text are expected to take effect at once, without another step.
 */
#include "ui_fixture.h"

#include "platform/ui/tween.h"

using namespace gw;

namespace {

class WidgetsTest : public gwtest::UITest {};

TEST_F(WidgetsTest, GridLaysOutInSiblingOrderAndReLaysWhenChildrenChange) {
    GameObject* g = engine.createObject("grid", &rootObj->transform());
    auto* grid = g->addComponent<Grid>();
    grid->cellWidth = 100;
    grid->cellHeight = 50;
    grid->maxPerLine = 2;
    std::vector<GameObject*> kids;
    // Sibling order c, a, b differs from alphabetic order, so the two sortings give different
    // cells. With two per line, c and a fill the first row and b wraps to the next one, at y = -50
    // because rows grow downwards.
    for (const char* n : {"c", "a", "b"}) kids.push_back(engine.createObject(n, &g->transform()));
    engine.step(0.02f);
    EXPECT_EQ(kids[0]->transform().localPosition(), Vec3(0, 0, 0));
    EXPECT_EQ(kids[1]->transform().localPosition(), Vec3(100, 0, 0));
    EXPECT_EQ(kids[2]->transform().localPosition(), Vec3(0, -50, 0));
    // A new entry is placed at the frame's end; inactive children leave their cell.
    GameObject* d = engine.createObject("d", &g->transform());
    // This is "a". The order left is c, b, d, so b moves up into the second cell and d takes the
    // start of the second row.
    kids[1]->setActive(false);
    engine.step(0.02f);
    EXPECT_EQ(kids[2]->transform().localPosition(), Vec3(100, 0, 0));
    EXPECT_EQ(d->transform().localPosition(), Vec3(0, -50, 0));
    grid->sorting = Grid::Sorting::Alphabetic;
    grid->arrangement = Grid::Arrangement::Vertical;
    // With the vertical arrangement maxPerLine counts entries per column: b and c fill the first
    // column and d starts the second at x = 100. The call lays out at once, so no engine step is
    // needed before checking.
    grid->reposition();  // b, c, d
    EXPECT_EQ(kids[2]->transform().localPosition(), Vec3(0, 0, 0));
    EXPECT_EQ(kids[0]->transform().localPosition(), Vec3(0, -50, 0));
    EXPECT_EQ(d->transform().localPosition(), Vec3(100, 0, 0));
}

TEST_F(WidgetsTest, TextInputTakesTypedTextWhileFocusedAndSubmits) {
    Sprite* field = widget("input", {0, 0}, {300, 40});
    Label* shown = widget<Label>("label", {0, 0}, {300, 40}, 1, &field->transform());
    // The label covers the field at a higher depth, so it must not take pointer hits, or the tap
    // would not reach the object that holds the input.
    shown->raycastTarget = false;
    auto* in = field->gameObject().addComponent<TextInput>();
    in->defaultText = "Type here";
    in->characterLimit = 5;
    std::vector<std::string> submitted;
    in->onSubmit.add([&](const std::string& s) { submitted.push_back(s); });
    engine.step(0.02f);
    EXPECT_EQ(shown->text, "Type here");

    UICamera::injectText("ignored");  // no focus yet
    EXPECT_EQ(in->value(), "");
    tap({0, 0});
    EXPECT_TRUE(in->isFocused());
    // The byte \x01 is dropped and \xC3\xA9 is one character in two bytes, so h, é, l, l, o use up
    // the limit of 5 and the "!" is cut.
    UICamera::injectText("h\x01\xC3\xA9llo!");  // control characters dropped, limit in characters
    EXPECT_EQ(in->value(), "h\xC3\xA9llo");
    UICamera::injectKey(UIKey::Backspace);
    EXPECT_EQ(in->value(), "h\xC3\xA9ll");
    UICamera::injectKey(UIKey::Backspace);
    UICamera::injectKey(UIKey::Backspace);
    EXPECT_EQ(in->value(), "h\xC3\xA9");
    // One key press has to remove both bytes of the é; removing only the last would leave broken
    // UTF-8.
    UICamera::injectKey(UIKey::Backspace);
    EXPECT_EQ(in->value(), "h");
    UICamera::injectKey(UIKey::Enter);
    EXPECT_EQ(submitted, (std::vector<std::string>{"h"}));
    // What a chat send does: empty the field and drop the focus.
    in->clear();
    in->removeFocus();
    EXPECT_FALSE(in->isFocused());
    EXPECT_EQ(shown->text, "Type here");
    // Typed markup prints as typed and can be stripped when submitted.
    in->focus();
    // Zero means no limit. The text typed below has nine characters and would be cut at the
    // earlier limit of 5.
    in->characterLimit = 0;
    in->stripMarkupOnSubmit = true;
    UICamera::injectText("[ff0000]x");
    // If strip() finds nothing to remove, the label holds the typed tag in a form that is not read
    // as markup.
    EXPECT_EQ(Markup::strip(shown->text), shown->text);
    in->submit();
    EXPECT_EQ(submitted.back(), "x");
    // A tap elsewhere takes the focus away.
    tap({0, 300});
    EXPECT_FALSE(in->isFocused());
}

TEST_F(WidgetsTest, TextListKeepsTheNewestLines) {
    Label* l = widget<Label>("chat", {0, 0}, {400, 60});
    l->fontSize = 20;  // three lines fit
    auto* list = l->gameObject().addComponent<TextList>();
    list->maxLines = 4;
    engine.step(0.02f);
    for (int i = 1; i <= 6; ++i) list->add("line" + std::to_string(i));
    // Six lines against a limit of four drop line1 and line2. The label has room for three, so it
    // shows the last three of the four that are kept.
    EXPECT_EQ(list->lines().size(), 4u);
    EXPECT_EQ(list->lines().front(), "line3");
    EXPECT_EQ(l->text, "line4\nline5\nline6");
    // The value counts lines back from the newest. With four lines kept and three visible, 1 moves
    // the window to line3 through line5.
    list->setScrollValue(1);
    EXPECT_EQ(l->text, "line3\nline4\nline5");
    list->clear();
    EXPECT_EQ(l->text, "");
}

// A component bound to a button's click in content, as scene files do.
struct ClickTarget : Behaviour {
    int clicks = 0;
    float lastValue = -1;
    bool receiveMessage(std::string_view name, const std::any& arg) override {
        if (name == "Clicked") ++clicks;
        // any_cast by value throws unless the argument holds exactly a float, so this also pins
        // the type that the slider sends.
        if (name == "Changed") lastValue = std::any_cast<float>(arg);
        return true;
    }
};
// The scene below creates the component by this registered name, not by the C++ type name.
GW_REGISTER_COMPONENT_AS(ClickTarget, UiTestClickTarget);

TEST_F(WidgetsTest, ScenesLayOutTheUIInJson) {
    // Event targets are paths relative to the object that holds the control. The button names a
    // component after "#", the slider names only the object, and both calls must reach
    // ClickTarget.
    const char* scene = R"({"objects": [
      {"name": "Root", "components": [{"type": "UIRoot"}, {"type": "UICamera", "depth": 1}],
       "children": [
         {"name": "Handler", "components": [{"type": "UiTestClickTarget"}]},
         {"name": "Play", "position": [100, 0, 0],
          "components": [{"type": "Sprite", "size": [160, 60], "depth": 4, "spriteName": "btn_play"},
                         {"type": "Button", "onClick": [{"target": "../Handler#UiTestClickTarget", "method": "Clicked"}]}]},
         {"name": "Volume", "position": [0, -200, 0],
          "components": [{"type": "Sprite", "size": [400, 40]},
                         {"type": "Slider", "value": 0.5,
                          "onChange": [{"target": "../Handler", "method": "Changed"}]}]},
         {"name": "Title", "components": [{"type": "Label", "text": "[ff0000]Hi", "fontSize": 30, "alignment": 1}]},
         {"name": "Fade", "components": [{"type": "Widget"}, {"type": "TweenAlpha", "enabled": false, "from": 1, "to": 0}]}
       ]}]})";
    ASSERT_NE(engine.loadSceneFromText("ui", scene, LoadMode::Additive), nullptr);
    engine.step(0.02f);
    GameObject* handler = engine.find("Root/Handler");
    ASSERT_TRUE(handler);
    auto* target = handler->getComponent<ClickTarget>();
    tap({100, 0});
    tap({100, 0});
    EXPECT_EQ(target->clicks, 2);
    // The slider is 400 wide and centred on x = 0, so it runs from -200 to 200, and a tap at -100
    // gives (-100 + 200) / 400 = 0.25.
    tap({-100, -200});
    EXPECT_NEAR(target->lastValue, 0.25f, 1e-4);
    auto* title = engine.find("Root/Title")->getComponent<Label>();
    EXPECT_EQ(title->printedText(), "Hi");
    EXPECT_EQ(title->alignment, HAlign::Center);
    EXPECT_FALSE(engine.find("Root/Fade")->getComponent<TweenAlpha>()->isPlaying());
    // The fixture's camera still exists beside the one from the scene, whose depth is 1; the
    // scene's camera must be the main one.
    EXPECT_EQ(UICamera::main(), engine.find("Root")->getComponent<UICamera>());
}

}  // namespace
