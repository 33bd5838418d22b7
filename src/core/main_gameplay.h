#pragma once
// The drive controller: one behaviour on one object of the "Gameplay" scene, reached through the
// static Instance. This file declares its data; the operations are split by concern:
//   main_gameplay.cpp        creation, the intro message, fields
//   main_gameplay_setup.cpp  the set-up routine Init, its second stage Init2, WeatherTime
//   main_gameplay_hud.cpp    heads-up layouts (HideMainPanels, SetGUISteering, SetVehicleGUI)
//   main_gameplay_result.cpp destinations (SetNextDestination)
//   device_range.cpp, camera_cull_distances.cpp  the graphics tier
// The per-frame loop, the result and rewards and the remaining control glue come with the drive loop,
// result and control work.

#include <ctime>
#include <string>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/routine.h"
#include "platform/render/light.h"

namespace gw {
class Animation;
class AudioSource;
class Label;
class ProgressBar;
class SkidMarks;
class Slider;
class Sprite;
class WeatherSystem;
class Widget;
}  // namespace gw

class AI_Traffic;
class CameraController;
class FlyPanel;
class Gameplay_GPGS;
class HShifter;
class Map;
class MapLevel;
class Minimap;
class Popup;
class TouchJoystick;
class TouchSteeringWheel;
class Vehicle;

class MainGameplay : public gw::Behaviour {
public:
    // The controller of the running drive; empty when no "Gameplay" scene is up.
    static MainGameplay* Instance() { return _instance.get(); }

    // The drive is paused; read by traffic, cameras, the sliding panels and others.
    inline static bool paused = false;
    // A game controller was connected when the drive started.
    inline static bool controller_connected = false;
    // Set by the loading scene when it has no main menu to go to: the next controller starts the
    // drive from its test-mode values.
    inline static bool testmode_requested = false;
    // The last set-up could not go on and sent the game back to the menu; the loading scene reads it
    // so that a missing menu does not bounce between two failing drives.
    inline static bool setup_failed = false;

    // Game modes 0..8; the menu and the lobby hand over values in this range only.
    static constexpr int kModes = 9;
    static bool ValidGameMode(int mode) { return mode >= 0 && mode < kModes; }
    // The map a multiplayer drive of a mode is played on (mode 0..8).
    static int MultiplayerMap(int mode);
    // The template names ("Vehicles/" + name) of a mode's career and free-ride vehicles, index order.
    static std::vector<std::string> CareerVehicles(int mode);
    // The one vehicle of a multiplayer drive (mode 0 depends on host or guest).
    static std::string MultiplayerVehicle(int mode, bool host);
    // Modes whose flatbed tows a trailer.
    static bool HasTrailer(int mode) { return mode == 3 || mode == 4; }
    // Traffic spawn window (distance from the player's vehicle).
    static constexpr float kTrafficMin = 120.f, kTrafficMax = 250.f;
    static constexpr float kHighwayTrafficMin = 200.f, kHighwayTrafficMax = 400.f;

    // ---- fields, in the order the scene editor lists them
    bool GameFailed = false;
    gw::Ref<gw::GameObject> GameIsFailed;
    gw::Ref<gw::GameObject> handbrakeON, handbrakeOff;
    bool testmode = false;
    int testmode_mode = 0, testmode_map = 0, testmode_level = 0;
    // The drive cameras' object, which carries the CameraController and the Camera.
    gw::Ref<gw::GameObject> main_camera;
    gw::Ref<Gameplay_GPGS> multiplayer_gpgs;
    gw::Ref<Popup> popup;
    gw::Ref<Minimap> minimap;
    gw::Ref<gw::WeatherSystem> weather_system;
    bool set_initial_gear = false;
    // The sun; the graphics tier switches its shadows off.
    gw::Ref<gw::Light> sun_light;
    gw::Ref<Map> map;
    gw::Ref<MapLevel> maplevel;  // stays empty in free ride
    bool go = false;
    int currVehicle = 0;
    std::vector<gw::Ref<Vehicle>> vehicles;
    // Template of the skid-mark drawer given to each vehicle (a resource path); empty: none given.
    std::string skidmarks;
    std::vector<gw::Ref<AI_Traffic>> traffic_scripts;
    gw::Ref<gw::GameObject> tempVehicle, tempMap, tempLevel;
    gw::Ref<gw::Transform> spawnPos;
    gw::Ref<FlyPanel> Panel_Dashboard, Panel_ControllerMapping, Panel_Left, Panel_Right, Panel_Pause;
    std::vector<gw::Ref<FlyPanel>> Panels_Tutorial;
    gw::Ref<FlyPanel> Panel_DrivingMode, Panel_Winfail;
    std::vector<gw::Ref<FlyPanel>> Panels_Messages;
    gw::Ref<FlyPanel> Panel_Chat;
    gw::Ref<gw::Widget> transition;
    bool fade_to_transparent = false;
    bool fade_to_black = false;
    gw::Ref<TouchSteeringWheel> steering_wheel;
    gw::Ref<HShifter> hShifter;
    gw::Ref<gw::GameObject> Container_SteeringButtons, automatic_gearbox, manual_gearbox, hshifter_gearbox,
        btn_clutch;
    int transmission_mode = 0;  // 0 automatic, 1 manual, 2 H-shifter
    bool gear_reverse = false;
    gw::Ref<gw::Transform> auto_gearbox_knob, auto_gearbox_top_pos, auto_gearbox_down_pos;
    bool steer_left = false, steer_right = false;
    gw::Ref<gw::GameObject> dashboard_big, dashboard_small;
    gw::Ref<gw::ProgressBar> rpm_progressbar;
    gw::Ref<gw::Label> val_speed_metric, val_gear, val_gear_man;
    gw::Ref<gw::Sprite> blink_left, blink_right;
    gw::Ref<gw::GameObject> headlights_off, headlights_low, headlights_high;
    gw::Ref<gw::Sprite> hazards;
    gw::Ref<gw::Label> val_speed, val_time, val_finish_xp, val_finish_time, winfail_title;
    gw::Ref<gw::Sprite> handbrake_sprite;
    gw::Ref<gw::GameObject> btn_blinkerL, btn_blinkerR, btn_hazards, btn_lightsswitch, btn_switchvehicle,
        btn_handbrake, btn_action, btn_unhook, btn_chat, sprite_action_lever, sprite_action_dump;
    gw::Ref<gw::Slider> slider_unload_dump, slider_garbage, slider_towtruck;
    gw::Ref<TouchJoystick> joystick_left_excavator, joystick_right_excavator, joystick_bulldozer,
        joystick_left_logtruck, joystick_right_logtruck, joystick_forklift, joystick_left_macara,
        joystick_right_macara;
    gw::Ref<gw::GameObject> btn_howtoplay;
    gw::Ref<gw::ProgressBar> progressbar_load_percent;
    gw::Ref<gw::Label> val_load_progress;
    gw::Ref<gw::Label> val_rocks, val_logs, val_pallets, val_garbages, val_cements, val_cars, val_snow;
    gw::Ref<gw::GameObject> star_off_0, star_off_1, star_off_2, star_on_0, star_on_1, star_on_2;
    gw::Ref<gw::Label> val_level;
    gw::Ref<gw::GameObject> btn_nextlevel, btn_sharefb, btn_sharegoogle, container_coins_received;
    gw::Ref<gw::ProgressBar> progressbar_levelup;
    gw::Ref<gw::GameObject> container_normalpedals, container_sliderpedals, container_normalpedals2,
        container_sliderpedals2;
    gw::Ref<gw::Slider> slider_gas, slider_brake, slider_clutch;
    gw::Ref<gw::AudioSource> level_complete, level_failed, star_fx;
    int xp_points = 0;
    float initial_last_update = 0.f;
    bool hide_transition_init = false;
    bool doneOnce = false;
    bool disable_fog = false;
    bool engine_on = false;
    bool ignited_engine = false;
    float engine_last_update = 0.f;
    gw::Color color_green{0, 1, 0, 1}, color_white{1, 1, 1, 1}, color_red{1, 0, 0, 1};
    float last_update_playedsecs = 0.f;
    int total_played_seconds = 0;
    std::time_t start_game_time = 0;
    float last_update_fwgear = 0.f;
    bool fwgearset = false;
    float last_update_finish = 0.f, last_update_swheel = 0.f;
    bool enteredfinish = false, show_winfail = false;
    int curr_tut = 0;
    bool swheel_set = false;
    bool show_fullad = false;
    float last_update_showfullad = 0.f;
    float last_update_wf = 0.f;
    int headlights_phase = 0;
    bool win_or_fail = false;
    // No work slider is held: released sliders spring back to their centre.
    bool canreturn_slider = false;
    int curr_destination = -1;
    float last_update_showstars = 0.f;
    int show_stars_anim = 0;
    gw::Ref<gw::Animation> star0_anim, star1_anim, star2_anim;
    int transported_rocks = 0;
    int loaded_logs = 0;
    bool msg_logs_shown = false;
    int loaded_pallets = 0;
    bool msg_pallets_shown = false;
    int collected_garbages = 0;
    bool msg_garbage_shown = false;
    int cements_transported = 0, cars_transported = 0;
    bool check_rocks_unload = false;
    int snow_cleaned = 0;

    // ---- operations
    // The camera controller on main_camera (nullptr when the scene gives none).
    CameraController* cameraController() const;

    // The set-up routine and its second stage (main_gameplay_setup.cpp).
    gw::Routine Init();
    void Init2();
    // The weather package's start: the level's hour (12 in free ride); snowy 16:00 in December in mode 8.
    void WeatherTime();
    // Logs why the set-up cannot go on and goes back to the main menu through "LoadGameplay".
    void AbortSetup(const std::string& why);

    // Heads-up layouts (main_gameplay_hud.cpp).
    void HideMainPanels(bool on);
    void SetGUISteering();
    // The touch wheel's flag and its drawing: the wheel's widgets are shown only while it is visible.
    void SetWheelVisible(bool on);
    void SetVehicleGUI();

    // The next destination of the level (main_gameplay_result.cpp).
    void SetNextDestination();
    void SetMPDest(int d);
    // The result (main_gameplay_result.cpp). WinFail and PopupXP are minimal for now: the result
    // panel, stars, rewards and stored progress come with the drive-result work.
    void WinFail(bool win);
    void MissionFailed();
    void PopupXP(const std::string& s, int xp);

    // The drive loop (main_gameplay_loop.cpp): one pass per frame after all other updates.
    void lateUpdate() override;
    void EnteredFinish();
    bool IsNight() const;
    // The clock text: minutes (not wrapped) and seconds, two digits each at least.
    static std::string ClockText(int seconds);
    // The gear letter of the automatic read-out and the number of the manual one (package gears).
    static std::string AutoGearText(int gear);
    static std::string ManualGearText(int gear);
    gw::Routine WaitForAnimation(gw::Ref<gw::Animation> anim, int tot_stars, int c_star);
    gw::Routine FadeOuter(gw::Ref<gw::Widget> w, float durationInSeconds);

    // In-drive control glue (main_gameplay_controls.cpp): the keyboard, read each frame before the
    // loop, and the operations the buttons and keys call.
    void update() override;
    void Pause(bool on);
    void StartStopEngine(bool start);
    void Handbrake();
    // The handbrake icons and sprite follow the current vehicle's handbrake.
    void RefreshHandbrakeIcons();
    void HeadlightsPhase();
    void TurnSignals(int dir);
    void AutoGearSwitch(int g);
    void SwitchVehicle();
    void HidePoints();
    void DrivingModeSet();
    void SliderGas();
    void SliderBrake();
    void SliderClutch();
    // Desktop keys beyond the touch layout: the horn, hazards, gears, camera and work mode.
    void DesktopKeys();
    // The vehicle being driven, or nullptr.
    Vehicle* CurrentVehicle() const;

    // Applies the stored graphics tier (device_range.cpp); a tier outside 0..3 changes nothing.
    void DeviceRange();
    // Far clip, the 32 layer cull distances and the fog range of the drive camera
    // (camera_cull_distances.cpp).
    void CameraCullDistances(float d_main, float d_buildings, float d_traffic, float d_vegetation,
                             float d_streetobjects, float d_roads);

    // The message panel that opens a career drive of a mode (-1 for none).
    static int IntroMessage(int mode);

    void onCreate() override;
    void start() override;
    void onDestroy() override;
    void visit(gw::FieldVisitor& v) override;

private:
    // Reads GW_MODE, GW_MAP, GW_LEVEL and GW_FREERIDE into the test-mode values (test mode only).
    void ReadTestOverrides();
    // Loads a scene additively, waits for it and finds its root object by name; sets `found` or
    // aborts the set-up.
    gw::Routine AddScene(std::string scene, std::string root, gw::Ref<gw::GameObject>* found);
    // Creates "Vehicles/" + name at a spawn point into vehicles[index]; false (set-up aborted) on error.
    bool SpawnVehicle(const std::string& name, gw::Transform* at, size_t index);
    // Creates the trailer at a spawn point and hooks it to the flatbed; false (aborted) on error.
    bool SpawnTrailer(Vehicle& flatbed, gw::Transform* at);
    bool SpawnVehicles(int mode);
    void ParkVehicles();
    void StartTraffic();
    static void SetObjectActive(const gw::Ref<gw::GameObject>& o, bool on);
    static void SetWidgetObjectActive(gw::Component* c, bool on);

    bool aborted_ = false;
    inline static gw::Ref<MainGameplay> _instance;
};
