/*
 * Brings the drive controller up, publishes it as the static instance and takes it down again. On
 * creation, a pending or preset test mode is first written into the same Level values that a menu
 * choice would fill, and only then is the Init routine started, so the set-up needs no separate
 * path for test drives. The start step reads the mode back from Level to pick the message panel
 * for a career drive. The rest is null-tolerant helpers for optional scene references and the list
 * of named fields offered to a visitor.
 */
#include "core/main_gameplay.h"

#include "core/fly_panel.h"
#include "core/level.h"
#include "core/map.h"
#include "core/map_level.h"
#include "core/popup.h"
#include "multiplayer/hub/gameplay_gpgs.h"
#include "platform/anim/animation.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/log.h"
#include "platform/render/light.h"
#include "platform/ui/controls.h"
#include "platform/ui/widget.h"
#include "platform/weather/weather_system.h"
#include "traffic/ai_traffic.h"
#include "traffic/minimap.h"
#include "vehicle/joystick/touch_joystick.h"
#include "vehicle/player/camera_controller.h"
#include "vehicle/player/h_shifter.h"
#include "vehicle/player/touch_steering_wheel.h"
#include "vehicle/player/vehicle.h"

GW_REGISTER_COMPONENT(MainGameplay);

// Publishes the instance first, so code reached from the later steps can already find the
// controller through Instance().
void MainGameplay::onCreate() {
    _instance = this;
    // The request is static and outlives this object, so it is cleared once taken; otherwise each
    // later drive in the same process would start in test mode too. The testmode field can also be
    // on without a request, hence the separate check below.
    if (testmode_requested) {
        testmode = true;
        testmode_requested = false;
    }
    if (testmode) {
        ReadTestOverrides();
        // The mode goes through the settings setter, so a test drive replaces the stored game
        // mode, while map and level are plain statics that last only as long as the process.
        Level::SetGameMode(testmode_mode);
        Level::map = testmode_map;
        Level::map_level = testmode_level;
    }
    if (transition) transition->gameObject().setActive(true);
    startRoutine(Init());
}

// The range check comes before the table lookup, so a stored mode outside 0 to 8 gives -1 instead
// of reading past the array. Modes 3 and 4 share panel 6; mode 0 gives 13 and mode 8 gives 14.
int MainGameplay::IntroMessage(int mode) {
    static constexpr int kPanels[kModes] = {13, 3, 4, 6, 6, 7, 8, 10, 14};
    return ValidGameMode(mode) ? kPanels[mode] : -1;
}

// Only career drives get a message: a non-zero multiplayer or freeride value ends this early.
void MainGameplay::start() {
    if (Level::multiplayer != 0 || Level::freeride != 0) return;
    const int panel = IntroMessage(Level::GetGameMode());
    if (panel < 0) return;  // the set-up refuses the mode and says why
    // The size test must come before the element test. Mode 8, for example, needs at least 15
    // entries in the list; a shorter list or an empty entry costs only the message, and the drive
    // goes on.
    if (panel >= static_cast<int>(Panels_Messages.size()) || !Panels_Messages[panel]) {
        gw::Log::warning("MainGameplay: no message panel " + std::to_string(panel) + " for the intro message.");
        return;
    }
    Panels_Messages[panel]->Show(true);
}

// Clears the instance only if it is still this object. If another controller was created before
// this one is destroyed, onCreate has already pointed the instance at the newer one, which must
// stay.
void MainGameplay::onDestroy() {
    if (_instance.get() == this) _instance.reset();
}

// Looked up afresh on each call, so callers must check for nullptr every time.
CameraController* MainGameplay::cameraController() const {
    return main_camera ? main_camera->getComponent<CameraController>() : nullptr;
}

// An empty reference is skipped, so a scene may leave optional objects unset.
void MainGameplay::SetObjectActive(const gw::Ref<gw::GameObject>& o, bool on) {
    if (o) o->setActive(on);
}

// Switches the whole object that carries the component, so its other components are affected as
// well.
void MainGameplay::SetWidgetObjectActive(gw::Component* c, bool on) {
    if (c) c->gameObject().setActive(on);
}

// The base class fields go first. Each string is the name given to the visitor, so it must be kept
// in step by hand when a field is added or renamed.
void MainGameplay::visit(gw::FieldVisitor& v) {
    Behaviour::visit(v);
    v("GameFailed", GameFailed);
    v("GameIsFailed", GameIsFailed);
    v("handbrakeON", handbrakeON);
    v("handbrakeOff", handbrakeOff);
    v("testmode", testmode);
    v("testmode_mode", testmode_mode);
    v("testmode_map", testmode_map);
    v("testmode_level", testmode_level);
    v("main_camera", main_camera);
    v("multiplayer_gpgs", multiplayer_gpgs);
    v("popup", popup);
    v("minimap", minimap);
    v("weather_system", weather_system);
    v("set_initial_gear", set_initial_gear);
    v("sun_light", sun_light);
    // The map, level and vehicle references declared before this one are left out of the list, as
    // are the go flag and the current vehicle index.
    v("skidmarks", skidmarks);
    v("spawnPos", spawnPos);
    v("Panel_Dashboard", Panel_Dashboard);
    v("Panel_ControllerMapping", Panel_ControllerMapping);
    v("Panel_Left", Panel_Left);
    v("Panel_Right", Panel_Right);
    v("Panel_Pause", Panel_Pause);
    v("Panels_Tutorial", Panels_Tutorial);
    v("Panel_DrivingMode", Panel_DrivingMode);
    v("Panel_Winfail", Panel_Winfail);
    v("Panels_Messages", Panels_Messages);
    v("Panel_Chat", Panel_Chat);
    v("transition", transition);
    v("steering_wheel", steering_wheel);
    v("hShifter", hShifter);
    v("Container_SteeringButtons", Container_SteeringButtons);
    v("automatic_gearbox", automatic_gearbox);
    v("manual_gearbox", manual_gearbox);
    v("hshifter_gearbox", hshifter_gearbox);
    v("btn_clutch", btn_clutch);
    v("auto_gearbox_knob", auto_gearbox_knob);
    v("auto_gearbox_top_pos", auto_gearbox_top_pos);
    v("auto_gearbox_down_pos", auto_gearbox_down_pos);
    v("dashboard_big", dashboard_big);
    v("dashboard_small", dashboard_small);
    v("rpm_progressbar", rpm_progressbar);
    v("val_speed_metric", val_speed_metric);
    v("val_gear", val_gear);
    v("val_gear_man", val_gear_man);
    v("blink_left", blink_left);
    v("blink_right", blink_right);
    v("headlights_off", headlights_off);
    v("headlights_low", headlights_low);
    v("headlights_high", headlights_high);
    v("hazards", hazards);
    v("val_speed", val_speed);
    v("val_time", val_time);
    v("val_finish_xp", val_finish_xp);
    v("val_finish_time", val_finish_time);
    v("winfail_title", winfail_title);
    v("handbrake_sprite", handbrake_sprite);
    v("btn_blinkerL", btn_blinkerL);
    v("btn_blinkerR", btn_blinkerR);
    v("btn_hazards", btn_hazards);
    v("btn_lightsswitch", btn_lightsswitch);
    v("btn_switchvehicle", btn_switchvehicle);
    v("btn_handbrake", btn_handbrake);
    v("btn_action", btn_action);
    v("btn_unhook", btn_unhook);
    v("btn_chat", btn_chat);
    v("sprite_action_lever", sprite_action_lever);
    v("sprite_action_dump", sprite_action_dump);
    v("slider_unload_dump", slider_unload_dump);
    v("slider_garbage", slider_garbage);
    v("slider_towtruck", slider_towtruck);
    v("joystick_left_excavator", joystick_left_excavator);
    v("joystick_right_excavator", joystick_right_excavator);
    v("joystick_bulldozer", joystick_bulldozer);
    v("joystick_left_logtruck", joystick_left_logtruck);
    v("joystick_right_logtruck", joystick_right_logtruck);
    v("joystick_forklift", joystick_forklift);
    v("joystick_left_macara", joystick_left_macara);
    v("joystick_right_macara", joystick_right_macara);
    v("btn_howtoplay", btn_howtoplay);
    v("progressbar_load_percent", progressbar_load_percent);
    v("val_load_progress", val_load_progress);
    v("val_rocks", val_rocks);
    v("val_logs", val_logs);
    v("val_pallets", val_pallets);
    v("val_garbages", val_garbages);
    v("val_cements", val_cements);
    v("val_cars", val_cars);
    v("val_snow", val_snow);
    v("star_off_0", star_off_0);
    v("star_off_1", star_off_1);
    v("star_off_2", star_off_2);
    v("star_on_0", star_on_0);
    v("star_on_1", star_on_1);
    v("star_on_2", star_on_2);
    v("val_level", val_level);
    v("btn_nextlevel", btn_nextlevel);
    v("btn_sharefb", btn_sharefb);
    v("btn_sharegoogle", btn_sharegoogle);
    v("container_coins_received", container_coins_received);
    v("progressbar_levelup", progressbar_levelup);
    v("container_normalpedals", container_normalpedals);
    v("container_sliderpedals", container_sliderpedals);
    v("container_normalpedals2", container_normalpedals2);
    v("container_sliderpedals2", container_sliderpedals2);
    v("slider_gas", slider_gas);
    v("slider_brake", slider_brake);
    v("slider_clutch", slider_clutch);
    v("level_complete", level_complete);
    v("level_failed", level_failed);
    v("star_fx", star_fx);
    // The run-time timers, counters and flags declared between the sounds and these animations are
    // not visited, so they begin at their in-class defaults.
    v("star0_anim", star0_anim);
    v("star1_anim", star1_anim);
    v("star2_anim", star2_anim);
    v("color_green", color_green);
    v("color_white", color_white);
    v("color_red", color_red);
    v("canreturn_slider", canreturn_slider);
}
