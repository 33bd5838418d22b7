#include "ui_fixture.h"

using namespace gw;
using gwtest::MessageLog;

namespace {

class RoutingTest : public gwtest::UITest {};

TEST_F(RoutingTest, PressGoesToTheTopmostWidgetByDepthThenHierarchyOrder) {
    // Three overlapping widgets at the centre: depth decides first, then the later one in the hierarchy.
    Sprite* low = widget("low", {0, 0}, {200, 200}, 5);
    Sprite* high = widget("high", {0, 0}, {100, 100}, 9);
    Sprite* laterSameDepth = widget("later", {0, 0}, {100, 100}, 9);
    auto* logLow = low->gameObject().addComponent<MessageLog>();
    auto* logHigh = high->gameObject().addComponent<MessageLog>();
    auto* logLater = laterSameDepth->gameObject().addComponent<MessageLog>();

    EXPECT_EQ(UICamera::raycast(screen({0, 0})), laterSameDepth);
    tap({0, 0});
    EXPECT_EQ(logLater->count("OnPress(true)"), 1);
    EXPECT_EQ(logLater->count("OnClick"), 1);
    EXPECT_TRUE(logHigh->got.empty());
    EXPECT_TRUE(logLow->got.empty());

    // Outside the two small ones only the big low one is hit.
    tap({80, 80});
    EXPECT_EQ(logLow->count("OnClick"), 1);

    // Depth beats hierarchy order: raise the earlier one.
    high->depth = 10;
    EXPECT_EQ(UICamera::raycast(screen({0, 0})), high);
}

TEST_F(RoutingTest, ClickOnlyWhenReleasedOnThePressedWidget) {
    Sprite* a = widget("a", {-200, 0}, {100, 100});
    Sprite* b = widget("b", {200, 0}, {100, 100});
    auto* la = a->gameObject().addComponent<MessageLog>();
    auto* lb = b->gameObject().addComponent<MessageLog>();

    struct Case {
        Vec2 releaseAt;
        bool viaMove;
        int clicksOnA;
    } cases[] = {
        {{-200, 0}, false, 1},   // plain tap
        {{-180, 30}, true, 1},   // dragged, released still on a
        {{200, 0}, true, 0},     // dragged off to b
        {{0, 300}, true, 0},     // released over nothing
    };
    for (const Case& c : cases) {
        la->got.clear();
        lb->got.clear();
        press({-200, 0});
        if (c.viaMove) move(c.releaseAt);
        release(c.releaseAt);
        EXPECT_EQ(la->count("OnClick"), c.clicksOnA) << c.releaseAt.x << "," << c.releaseAt.y;
        EXPECT_EQ(la->count("OnPress(true)"), 1);
        EXPECT_EQ(la->count("OnPress(false)"), 1);
        // b never gets the press, release or click of a press that began on a.
        EXPECT_EQ(lb->count("OnClick"), 0);
        EXPECT_EQ(lb->count("OnPress(true)") + lb->count("OnPress(false)"), 0);
    }
}

TEST_F(RoutingTest, DragsReportDeltasInUIUnitsAndDropOnTheWidgetBelow) {
    UIRoot::setScreenSize({2560, 1440});  // two pixels per UI unit
    Sprite* item = widget("item", {0, 0}, {50, 50}, 2);
    Sprite* slot = widget("slot", {300, 0}, {100, 100}, 1);
    std::vector<Vec2> deltas;
    struct DeltaLog : Behaviour {
        std::vector<Vec2>* out = nullptr;
        GameObject* dropped = nullptr;
        bool receiveMessage(std::string_view n, const std::any& a) override {
            if (n == "OnDrag") out->push_back(std::any_cast<Vec2>(a));
            if (n == "OnDrop") dropped = std::any_cast<GameObject*>(a);
            return true;
        }
    };
    auto* dl = item->gameObject().addComponent<DeltaLog>();
    dl->out = &deltas;
    auto* slotLog = slot->gameObject().addComponent<DeltaLog>();
    slotLog->out = &deltas;
    auto* drag = item->gameObject().addComponent<DragItem>();
    GameObject* endedOn = reinterpret_cast<GameObject*>(1);
    drag->onDragEnd.add([&](GameObject* g) { endedOn = g; });

    press({0, 0});
    move({100, 10});
    move({300, 0});
    ASSERT_EQ(deltas.size(), 2u);
    EXPECT_NEAR(deltas[0].x, 100, 1e-3);
    EXPECT_NEAR(deltas[0].y, 10, 1e-3);
    EXPECT_NEAR(deltas[1].x, 200, 1e-3);
    // The item followed the pointer; at release the slot below it takes the drop.
    EXPECT_NEAR(item->uiPosition().x, 300, 1e-3);
    release({300, 0});
    EXPECT_EQ(slotLog->dropped, &item->gameObject());
    EXPECT_EQ(endedOn, &slot->gameObject());
    EXPECT_FALSE(drag->isDragging());

    // Dropped on nothing, the item goes back where its drag started.
    press({300, 0});
    move({500, 200});
    release({500, 200});
    EXPECT_EQ(endedOn, nullptr);
    EXPECT_NEAR(item->uiPosition().x, 300, 1e-3);

    // stopDrag ends a drag in progress.
    press({300, 0});
    move({350, 0});
    drag->stopDrag();
    EXPECT_NEAR(item->uiPosition().x, 300, 1e-3);
    release({350, 0});
}

TEST_F(RoutingTest, HiddenInactiveAndDisabledWidgetsGetNothingAndLetThePointerThrough) {
    Sprite* back = widget("back", {0, 0}, {300, 300}, 0);
    auto* backLog = back->gameObject().addComponent<MessageLog>();
    Sprite* front = widget("front", {0, 0}, {100, 100}, 5);
    auto* frontLog = front->gameObject().addComponent<MessageLog>();
    auto* button = front->gameObject().addComponent<Button>();
    int clicks = 0;
    button->onClick.add([&] { ++clicks; });

    enum What { Hidden, Inactive, Disabled, NoRaycast };
    for (What w : {Hidden, Inactive, Disabled, NoRaycast}) {
        backLog->got.clear();
        frontLog->got.clear();
        front->setVisible(w != Hidden);
        front->gameObject().setActive(w != Inactive);
        button->setIsEnabled(w != Disabled);
        front->raycastTarget = w != NoRaycast;
        tap({0, 0});
        EXPECT_EQ(backLog->count("OnClick"), 1) << w;
        EXPECT_EQ(frontLog->count("OnPress(true)"), 0) << w;
        EXPECT_EQ(clicks, 0) << w;
    }
    front->setVisible(true);
    front->gameObject().setActive(true);
    button->setIsEnabled(true);
    front->raycastTarget = true;
    engine.step(0.02f);  // the button starts
    tap({0, 0});
    EXPECT_EQ(clicks, 1);
}

TEST_F(RoutingTest, ButtonHeldStateEventsAndTint) {
    Sprite* s = widget("btn", {0, 0}, {100, 50});
    s->color = Color(1, 1, 1, 0.5f);
    auto* b = s->gameObject().addComponent<Button>();
    engine.step(0.02f);
    std::vector<std::string> ev;
    b->onPress.add([&](bool d) { ev.push_back(d ? "press" : "unpress"); });
    b->onRelease.add([&] { ev.push_back("release"); });
    b->onClick.add([&] { ev.push_back("click"); });

    press({0, 0});
    EXPECT_TRUE(b->held());
    EXPECT_EQ(b->state(), Button::State::Pressed);
    EXPECT_FLOAT_EQ(s->color.r, b->pressedColor.r);
    EXPECT_FLOAT_EQ(s->color.a, 0.5f);  // the tint leaves the alpha alone
    release({0, 0});
    EXPECT_FALSE(b->held());
    EXPECT_EQ(ev, (std::vector<std::string>{"press", "unpress", "release", "click"}));
    b->setIsEnabled(false);
    EXPECT_FLOAT_EQ(s->color.r, b->disabledColor.r);
}

TEST_F(RoutingTest, ScrollViewClipsHitsAndScrollsOnDrag) {
    auto* view = widget<ScrollView>("view", {0, 0}, {200, 200});
    GameObject* content = engine.createObject("content", &view->transform());
    // Items from y = 50 downward, 100 apart: the last ones lie below the view.
    std::vector<Sprite*> items;
    std::vector<MessageLog*> logs;
    for (int i = 0; i < 5; ++i) {
        items.push_back(widget("item" + std::to_string(i), {0, 50.f - 100.f * i}, {180, 90}, 1, &content->transform()));
        logs.push_back(items.back()->gameObject().addComponent<MessageLog>());
    }
    // Item 3 at y = -250 is outside the view: a tap there reaches nobody.
    EXPECT_EQ(UICamera::raycast(screen({0, -250})), nullptr);

    // Dragging item 0 up by 150 scrolls the content and is not a click.
    press({0, 50});
    move({0, 200});
    release({0, 200});
    EXPECT_EQ(logs[0]->count("OnClick"), 0);
    EXPECT_NEAR(content->transform().localPosition().y, 150, 1e-3);
    EXPECT_EQ(UICamera::raycast(screen({0, 0})), items[2]);

    // Scrolling past the end is held at the bottom of the content (item 4's bottom at the view's bottom).
    press({0, 0});
    move({0, 900});
    release({0, 900});
    Vec4 cb = view->contentBounds();
    EXPECT_NEAR(cb.y, -100, 1e-3);
    EXPECT_NEAR(view->dragAmount().y, 1, 1e-4);
    view->setDragAmount({0, 0});
    EXPECT_NEAR(view->contentBounds().w, 100, 1e-3);
}

TEST_F(RoutingTest, SelectionFollowsPressesAndCanBeCleared) {
    Sprite* a = widget("a", {0, 0}, {100, 100});
    auto* log = a->gameObject().addComponent<MessageLog>();
    tap({0, 0});
    EXPECT_EQ(UICamera::selectedObject(), &a->gameObject());
    EXPECT_EQ(log->count("OnSelect(true)"), 1);
    UICamera::setSelectedObject(nullptr);
    EXPECT_EQ(UICamera::selectedObject(), nullptr);
    EXPECT_EQ(log->count("OnSelect(false)"), 1);
    // A destroyed selection reads as none.
    UICamera::setSelectedObject(&a->gameObject());
    engine.destroyImmediate(&a->gameObject());
    EXPECT_EQ(UICamera::selectedObject(), nullptr);
}

TEST_F(RoutingTest, ScreenToUIFollowsTheWindowAndTheScalingMode) {
    // A 1920 x 1200 window fits 1280 x 720 at 1.5 with bars above and below.
    UIRoot::setScreenSize({1920, 1200});
    EXPECT_FLOAT_EQ(root->pixelScale(), 1.5f);
    Vec2 ui = root->screenToUI({960, 600});
    EXPECT_NEAR(ui.x, 0, 1e-3);
    EXPECT_NEAR(ui.y, 0, 1e-3);
    Vec2 corner = root->screenToUI({0, 60});  // the bottom bar is 60 pixels high
    EXPECT_NEAR(corner.x, -640, 1e-3);
    EXPECT_NEAR(corner.y, -360, 1e-3);
    Vec2 back = root->uiToScreen({-640, -360});
    EXPECT_NEAR(back.y, 60, 1e-3);

    // Fixed height: 720 fills the window's height, the width follows its aspect.
    root->scaling = UIRoot::Scaling::FixedHeight;
    EXPECT_NEAR(root->uiSize().x, 1152, 1e-3);
    EXPECT_NEAR(root->screenToUI({0, 0}).x, -576, 1e-3);

    // An anchored widget sticks to its edge.
    Sprite* w = widget("corner", {0, 0}, {10, 10});
    w->anchor = Anchor::TopRight;
    w->anchorOffset = {-20, -30};
    root->layout();
    EXPECT_NEAR(w->uiPosition().x, 576 - 20, 1e-3);
    EXPECT_NEAR(w->uiPosition().y, 360 - 30, 1e-3);
    // The last pointer's world point lies on the root's plane.
    UICamera::injectPointer(3, PointerPhase::Began, {960, 600});
    EXPECT_NEAR(UICamera::lastWorldPosition().x, 0, 1e-3);
    EXPECT_EQ(UICamera::currentTouchId(), 3);
    UICamera::injectPointer(3, PointerPhase::Canceled, {960, 600});
}

TEST_F(RoutingTest, RotatedAndScaledWidgetsAreHitInTheirOwnFrame) {
    Sprite* w = widget("bar", {100, 0}, {200, 20});
    w->transform().setLocalEulerAngles({0, 0, 90});  // now tall and thin
    EXPECT_EQ(UICamera::raycast(screen({100, 90})), w);
    EXPECT_EQ(UICamera::raycast(screen({190, 0})), nullptr);
    w->transform().setLocalEulerAngles({0, 0, 0});
    w->transform().setLocalScale({2, 2, 1});
    EXPECT_EQ(UICamera::raycast(screen({290, 0})), w);
    EXPECT_EQ(UICamera::raycast(screen({310, 0})), nullptr);
}

}  // namespace
