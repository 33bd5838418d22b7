/*
 * Loads small JSON scenes from text and checks that the components come out with their fields set
 * and their references resolved. The first test builds one scene holding a controller, camera,
 * light, panel, popup, slider and finish point, looks each object up by path, compares its fields
 * with the JSON, then steps the engine once for behaviour that shows only at run time. The second
 * replaces the scene and follows what happens to the static MainGameplay::Instance().
 */
#include <gtest/gtest.h>

#include "core/fly_panel.h"
#include "core/main_gameplay.h"
#include "core/point.h"
#include "core/popup.h"
#include "core/returning_slider.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"

namespace {

// The heads-up behaviours as a "Gameplay" scene file sets them.
TEST(CoreContent, HudBehavioursLoadFromAScene) {
    gw::Engine engine;
    gw::LogCapture log;
    // References are written in two ways here: a leading slash, as in "/Main Camera", names an
    // object from the scene's root, while a bare name such as "content" or "mesh" names a child of
    // the object that carries the component.
    gw::Scene* scene = engine.loadSceneFromText("Gameplay", R"({"objects": [
        {"name": "Controller", "components": [{"type": "MainGameplay", "main_camera": "/Main Camera",
                                               "sun_light": "/Sun"}]},
        {"name": "Main Camera", "components": [{"type": "Camera"}]},
        {"name": "Sun", "components": [{"type": "Light"}]},
        {"name": "HUD", "children": [
            {"name": "Panel_Pause", "components": [{"type": "FlyPanel", "start_hidden": true, "tablet": true,
                                                    "main_obj": "content"}],
             "children": [{"name": "content"}]},
            {"name": "popup", "components": [{"type": "Popup", "txt_popup": "txt", "color_green": [0, 1, 0, 1],
                                              "popups_stack": [{"text": "hi", "color": 2}]}],
             "children": [{"name": "txt", "components": [{"type": "Label"}]}]},
            {"name": "slider_garbage", "components": [{"type": "ReturningSlider", "main": "/Controller"}]}]},
        {"name": "finish", "components": [{"type": "Point", "to_hide": "mesh", "message_id": 15,
                                           "required_vehicle_id": 9}],
         "children": [{"name": "mesh"}]}]})",
                                                gw::LoadMode::Single);
    // The message quotes the first captured log line, and the empty check comes first because
    // front() on an empty vector is undefined.
    ASSERT_NE(scene, nullptr) << (log.lines().empty() ? "" : log.lines().front().text);

    auto* main = engine.find("Controller")->getComponent<MainGameplay>();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(MainGameplay::Instance(), main);
    EXPECT_TRUE(main->main_camera);
    EXPECT_TRUE(main->sun_light);

    auto* panel = engine.find("HUD/Panel_Pause")->getComponent<FlyPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->tablet);
    EXPECT_EQ(panel->main_obj->name(), "content");

    auto* popup = engine.find("HUD/popup")->getComponent<Popup>();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->txt_popup);
    ASSERT_EQ(popup->popups_stack.size(), 1u);
    EXPECT_EQ(popup->popups_stack[0].text, "hi");
    EXPECT_EQ(popup->popups_stack[0].color, 2);

    auto* rs = engine.find("HUD/slider_garbage")->getComponent<ReturningSlider>();
    ASSERT_NE(rs, nullptr);
    // The JSON names the object "/Controller", yet the field yields the MainGameplay component on
    // it, so the loader has to go from object to component.
    EXPECT_EQ(rs->main.get(), main);

    auto* point = engine.find("finish")->getComponent<Point>();
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->message_id, 15);
    EXPECT_EQ(point->required_vehicle_id, 9);
    EXPECT_EQ(point->to_hide->name(), "mesh");

    // start_hidden is checked only after a step, and the error count comes last so that it covers
    // both the load and that step.
    engine.step(0.02f);
    EXPECT_FALSE(panel->main_obj->activeSelf());  // start_hidden
    EXPECT_EQ(log.errors(), 0);
}

TEST(CoreContent, TheControllerInstanceGoesWithItsScene) {
    gw::Engine engine;
    engine.loadSceneFromText("Gameplay", R"({"objects": [{"name": "Controller",
        "components": [{"type": "MainGameplay"}]}]})", gw::LoadMode::Single);
    EXPECT_NE(MainGameplay::Instance(), nullptr);
    // Loading in Single mode replaces the Gameplay scene, and the new one has no MainGameplay, so
    // after one step the static instance must be null and not point at the old controller.
    engine.loadSceneFromText("MainMenu", R"({"objects": [{"name": "menu"}]})", gw::LoadMode::Single);
    engine.step(0.02f);
    EXPECT_EQ(MainGameplay::Instance(), nullptr);
}

}  // namespace
