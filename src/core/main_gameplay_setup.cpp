// The drive set-up: the additive map and level scenes, the mode's vehicles and where they stand, the
// camera, the AI traffic, the weather start and the second stage that opens the drive.

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "core/fly_panel.h"
#include "core/level.h"
#include "core/main_gameplay.h"
#include "core/map.h"
#include "core/map_level.h"
#include "frontend/menu/level_button.h"
#include "machines/cargo/flat_bed_trailer.h"
#include "machines/cargo/trailer.h"
#include "multiplayer/hub/gameplay_gpgs.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/resource_path.h"
#include "platform/engine/time.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/widget.h"
#include "platform/vehicles/skid_marks.h"
#include "platform/vehicles/vehicle_dynamics.h"
#include "platform/vehicles/vehicle_sound_controller.h"
#include "platform/weather/weather_system.h"
#include "traffic/ai_bike_traffic.h"
#include "traffic/ai_traffic.h"
#include "traffic/minimap.h"
#include "traffic/waypoints.h"
#include "vehicle/player/camera_controller.h"
#include "vehicle/player/input_controller.h"
#include "vehicle/player/touch_steering_wheel.h"
#include "vehicle/player/vehicle.h"
#include "vehicle/player/vehicle_cameras.h"
#include "vehicle/player/vehicle_controller.h"

namespace {

// Prefix put before this file's log messages, so they can be found by class.
const char* const kLog = "MainGameplay: ";

// A whole decimal integer from the environment; nothing when unset, empty or not a number.
std::optional<int> EnvInt(const char* name) {
    // The cases are told apart in order: an unset or empty variable returns quietly, while bad
    // text also logs a warning, so a typing slip does not pass unnoticed.
    const char* s = std::getenv(name);
    if (!s || !*s) return std::nullopt;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    // The end test rejects trailing text, so "3x" fails at the x and a lone space fails because
    // nothing was converted. The bound of one million either way keeps the cast to int below from
    // losing anything.
    if (*end != '\0' || errno == ERANGE || v < -1000000 || v > 1000000) {
        gw::Log::warning(std::string(kLog) + name + "='" + s + "' is not a whole number; ignored.");
        return std::nullopt;
    }
    return static_cast<int>(v);
}

// The given scene is searched first, so an object of the same name in another loaded scene cannot
// win. Only when it has no such root, or the scene is null, does the search widen to the whole
// engine.
gw::GameObject* FindRoot(gw::Scene* scene, const std::string& name) {
    if (scene)
        for (gw::GameObject* g : scene->rootObjects())
            if (g->name() == name) return g;
    return gw::Engine::current().find(name);
}

}  // namespace

// The table is indexed by mode: mode 1 gives map 2 and mode 5 gives map 3. A mode outside the
// range gives -1 instead of reading past the table.
int MainGameplay::MultiplayerMap(int mode) {
    static constexpr int kMaps[kModes] = {0, 2, 1, 1, 1, 3, 0, 4, 5};
    return ValidGameMode(mode) ? kMaps[mode] : -1;
}

// The order matters. Name 0 spawns at the first spawn point and becomes the vehicle that the
// camera and the traffic are tied to; name 1 spawns at the second point. SpawnVehicles hooks the
// trailer to vehicles[1], so a career mode with a trailer needs its flatbed second.
std::vector<std::string> MainGameplay::CareerVehicles(int mode) {
    switch (mode) {
        case 0: return {"dumpertruck", "excavator"};
        case 1: return {"bulldozer", "cathaul"};
        case 2: return {"logtruck"};
        case 3: return {"forklift", "flatbed"};
        case 4: return {"macara", "flatbed"};
        case 5: return {"garbagetruck"};
        case 6: return {"cementtruck"};
        case 7: return {"towtruck"};
        case 8: return {"snowtruck"};
        default: return {};
    }
}

// A multiplayer player gets one vehicle, not the career pair. The host flag matters in mode 0
// alone; modes without their own case take the first career vehicle, so mode 2 gives "logtruck".
// An unknown mode gives an empty name.
std::string MainGameplay::MultiplayerVehicle(int mode, bool host) {
    switch (mode) {
        case 0: return host ? "excavator" : "dumpertruck";
        case 1: return "cathaul";
        case 3:
        case 4: return "flatbed";
        default: {
            auto v = CareerVehicles(mode);
            return v.empty() ? std::string() : v[0];
        }
    }
}

// Each variable is checked by itself: a rejected one leaves its field as it was, and the others
// still apply.
void MainGameplay::ReadTestOverrides() {
    // Lets a player pick the test drive from the command line (make play GW_MODE=3 GW_LEVEL=2)
    // without editing the scene.
    if (auto m = EnvInt("GW_MODE")) {
        if (ValidGameMode(*m)) testmode_mode = *m;
        else gw::Log::warning(std::string(kLog) + "GW_MODE " + std::to_string(*m) + " is not a game mode 0..8; ignored.");
    }
    if (auto m = EnvInt("GW_MAP")) {
        if (*m >= 0) testmode_map = *m;
        else gw::Log::warning(std::string(kLog) + "GW_MAP must not be negative; ignored.");
    }
    if (auto l = EnvInt("GW_LEVEL")) {
        if (*l >= 0 && *l <= 9) testmode_level = *l;
        else gw::Log::warning(std::string(kLog) + "GW_LEVEL " + std::to_string(*l) + " is not a level 0..9; ignored.");
    }
    // Goes straight into Level, not into a testmode field. Any non-zero number counts as on, and
    // an unset variable leaves the current choice alone.
    if (auto f = EnvInt("GW_FREERIDE")) Level::freeride = *f != 0 ? 1 : 0;
}

// Marks the set-up as failed and starts the way back, but returns normally, so the calling code
// must leave by itself straight afterwards. The flags are set before the scene check, so they hold
// even when there is no scene to go back through.
void MainGameplay::AbortSetup(const std::string& why) {
    aborted_ = true;
    setup_failed = true;
    gw::Log::error(std::string(kLog) + why + " The drive cannot start; back to the main menu.");
    Level::loadGame = 0;
    if (!std::filesystem::exists(gw::ResourcePath::scene("LoadGameplay"))) {
        gw::Log::error(std::string(kLog) + "there is no \"LoadGameplay\" scene to go back through.");
        return;
    }
    gameObject().engine().loadScene("LoadGameplay", gw::LoadMode::Single);
}

// The object comes back through found and a failure through aborted_, so the caller tests aborted_
// after awaiting. The names are taken by value because the routine is suspended during the load
// and must not depend on the caller's temporaries; found must stay valid for that whole time. It
// is emptied first, so a failure cannot leave an object from an earlier load in it.
gw::Routine MainGameplay::AddScene(std::string scene, std::string root, gw::Ref<gw::GameObject>* found) {
    found->reset();
    if (!std::filesystem::exists(gw::ResourcePath::scene(scene))) {
        AbortSetup("scene \"" + scene + "\" does not exist.");
        co_return;
    }
    auto op = gameObject().engine().loadSceneAsync(scene, gw::LoadMode::Additive);
    // The load may take several frames; its outcome and its scene are read only after the wait.
    co_await op;
    if (op->failed()) {
        AbortSetup("scene \"" + scene + "\" could not be loaded.");
        co_return;
    }
    gw::GameObject* g = FindRoot(op->scene(), root);
    if (!g) {
        AbortSetup("scene \"" + scene + "\" has no root object \"" + root + "\".");
        co_return;
    }
    *found = g;
}

// The stages depend on each other: the level adds spawn points, the vehicles need those points,
// and the camera and traffic read vehicles[0] without a test. A stage that fails has already
// called AbortSetup, so this routine just leaves and never reaches Init2, which sets go.
gw::Routine MainGameplay::Init() {
    // The scene's own objects start first (panels hide themselves), then the set-up shows what it needs.
    co_await gw::nextFrame();

    // 1. Opening.
    paused = false;
    gw::AudioListener::setVolume(0.f);
    DeviceRange();
    const int mode = Level::GetGameMode();
    // Checked before the mode is used in scene names and tables; mode 9 in multiplayer would
    // otherwise ask for a scene called "map-1".
    if (!ValidGameMode(mode)) {
        AbortSetup("game mode " + std::to_string(mode) + " is not 0..8.");
        co_return;
    }
    const bool multiplayer = Level::multiplayer == 1;
    // Multiplayer overrides a free-ride flag that is still set. Its level scene must load, because
    // SpawnVehicles reads maplevel without a test in multiplayer.
    const bool freeride = !multiplayer && Level::freeride != 0;
    const std::string mapName = std::to_string(multiplayer ? MultiplayerMap(mode) : Level::map);
    const std::string levelName = std::to_string(Level::map_level);

    // 2 and 3. The map and the level.
    co_await AddScene("map" + mapName, "map" + mapName, &tempMap);
    if (aborted_) co_return;
    map = tempMap->getComponent<Map>();
    if (!map) {
        AbortSetup("object \"map" + mapName + "\" has no Map record.");
        co_return;
    }
    if (!multiplayer) {
        const int variant = LevelButton::mapIndex;
        // A map without variants accepts index 0 silently. Any other index outside the list, such
        // as 3 on a map with variants 0 to 2, only warns, and the drive goes on with none switched
        // on.
        if (variant >= 0 && variant < static_cast<int>(map->mapIndex.size())) {
            if (map->mapIndex[variant]) map->mapIndex[variant]->setActive(true);
        } else if (!map->mapIndex.empty() || variant != 0) {
            gw::Log::warning(std::string(kLog) + "map variant " + std::to_string(variant) + " is not one of the " +
                             std::to_string(map->mapIndex.size()) + " variants of map" + mapName + "; none switched on.");
        }
    } else {
        SetObjectActive(btn_chat, true);
    }
    // Free ride loads no level scene, which is why later steps test maplevel before they read
    // spawn points, the hour or destinations.
    if (!freeride) {
        // For mode 3, level 2 this gives scene "3_level2" with root "level2"; in multiplayer it
        // gives "3_level_mp" with root "level_mp". The root name leaves out the mode.
        const std::string scene = std::to_string(mode) + (multiplayer ? "_level_mp" : "_level" + levelName);
        const std::string root = multiplayer ? "level_mp" : "level" + levelName;
        co_await AddScene(scene, root, &tempLevel);
        if (aborted_) co_return;
        maplevel = tempLevel->getComponent<MapLevel>();
        if (!maplevel) {
            AbortSetup("object \"" + root + "\" has no MapLevel record.");
            co_return;
        }
    }
    if (multiplayer) {
        if (multiplayer_gpgs) multiplayer_gpgs->SetupPlayers(gameObject().engine().find("MP_Players"));
        else gw::Log::warning(std::string(kLog) + "no multiplayer hub in the scene.");
    }

    // 4 to 6. Vehicles, parking, camera.
    if (!SpawnVehicles(mode)) co_return;
    // Runs before the traffic starts and before Init2 opens the drive, so the vehicles are already
    // held still by then.
    ParkVehicles();
    currVehicle = 0;
    if (CameraController* cc = cameraController()) {
        cc->main = this;
        cc->veh_cameras = vehicles[0]->getComponent<VehicleCameras>();
        cc->UpdateTargets();
    } else {
        gw::Log::warning(std::string(kLog) + "main_camera has no CameraController; the camera stays where it is.");
    }

    // 7 to 9.
    if (!multiplayer) StartTraffic();
    WeatherTime();
    Init2();
}

// A false result means AbortSetup has already been called with the reason, so callers only pass it
// on. The vehicle goes into the given slot, which keeps vehicles in the same order as the name
// list.
bool MainGameplay::SpawnVehicle(const std::string& name, gw::Transform* at, size_t index) {
    const std::string path = "Vehicles/" + name;
    if (!at) {
        AbortSetup("no spawn point for \"" + path + "\".");
        return false;
    }
    if (!gameObject().engine().templateExists(path)) {
        AbortSetup("vehicle template \"" + path + "\" does not exist.");
        return false;
    }
    gw::GameObject* obj = gameObject().engine().instantiate(path, at->position(), at->rotation());
    if (!obj) {
        AbortSetup("vehicle template \"" + path + "\" could not be created.");
        return false;
    }
    tempVehicle = obj;
    Vehicle* v = obj->getComponent<Vehicle>();
    if (!v) {
        AbortSetup("vehicle template \"" + path + "\" has no Vehicle.");
        return false;
    }
    // Grows the list just enough: slot 1 in a list of one makes it two long. A slot that already
    // exists is overwritten.
    if (vehicles.size() <= index) vehicles.resize(index + 1);
    vehicles[index] = v;
    return true;
}

// The trailer is created at the same point as its truck. The point is not tested here:
// SpawnVehicle must have accepted it for the flatbed first.
bool MainGameplay::SpawnTrailer(Vehicle& flatbed, gw::Transform* at) {
    const std::string path = "Vehicles/flatbed_trailer";
    if (!gameObject().engine().templateExists(path)) {
        AbortSetup("trailer template \"" + path + "\" does not exist.");
        return false;
    }
    gw::GameObject* obj = gameObject().engine().instantiate(path, at->position(), at->rotation());
    Trailer* t = obj ? obj->getComponent<Trailer>() : nullptr;
    if (!t) {
        AbortSetup("trailer template \"" + path + "\" could not be created with a Trailer.");
        return false;
    }
    // AttachTrailer takes no argument, so the trailer has to be stored on the truck before the
    // call.
    flatbed.trailer = t;
    flatbed.AttachTrailer();
    // Truck and bed point at each other. A template without the bed component still gives a usable
    // trailer, so that is a warning and not an abort.
    flatbed.flatbed_trailer = obj->getComponent<FlatBedTrailer>();
    if (flatbed.flatbed_trailer) flatbed.flatbed_trailer->vehicle = &flatbed;
    else gw::Log::warning(std::string(kLog) + "trailer template has no FlatBedTrailer; its bed counts nothing.");
    return true;
}

// Multiplayer spawns only this player's vehicle, in slot 0, so a trailer hooks to vehicles[0]. A
// career or free-ride drive spawns the mode's whole list, and the trailer hooks to vehicles[1].
bool MainGameplay::SpawnVehicles(int mode) {
    vehicles.clear();
    const bool multiplayer = Level::multiplayer == 1;
    if (multiplayer) {
        const auto& points = maplevel->multiplayer_spawnpoints;
        const bool host = Level::host == 1;
        // The host's excavator of mode 0 always starts at the first point, whatever its slot.
        const int slot = (mode == 0 && host) ? 0 : Level::mp_spawnpos;
        // With four spawn points the valid slots are 0 to 3. A null entry within the range passes
        // here and is caught by SpawnVehicle.
        if (slot < 0 || slot >= static_cast<int>(points.size())) {
            AbortSetup("multiplayer spawn slot " + std::to_string(slot) + " is not one of the level's " +
                       std::to_string(points.size()) + " spawn points.");
            return false;
        }
        gw::Transform* m = points[slot].get();
        if (!SpawnVehicle(MultiplayerVehicle(mode, host), m, 0)) return false;
        if (HasTrailer(mode) && !SpawnTrailer(*vehicles[0], m)) return false;
        return true;
    }
    // With no level loaded the two points come from the map record instead. In mode 3 the forklift
    // stands at the first, and the flatbed with its trailer at the second.
    gw::Transform* s0 = maplevel ? maplevel->SpawnPoint0.get() : map->free_ride_spawn.get();
    gw::Transform* s1 = maplevel ? maplevel->SpawnPoint1.get() : map->free_ride_spawn2.get();
    const auto names = CareerVehicles(mode);
    for (size_t i = 0; i < names.size(); ++i)
        if (!SpawnVehicle(names[i], i == 0 ? s0 : s1, i)) return false;
    if (HasTrailer(mode) && !SpawnTrailer(*vehicles[1], s1)) return false;
    return true;
}

// Holds the vehicles still until they are driven: no speed, a kinematic body, full handbrake, no
// gas and no sounds. It also gives each vehicle its link back to this controller. Empty slots are
// skipped.
void MainGameplay::ParkVehicles() {
    for (auto& ref : vehicles) {
        Vehicle* v = ref.get();
        if (!v) continue;
        v->main = this;
        // Falls back to a component lookup when the vehicle's own rigidbody link is not set.
        gw::Rigidbody* rb = v->rigidbody ? v->rigidbody.get() : v->getComponent<gw::Rigidbody>();
        if (rb) {
            rb->setVelocity(gw::Vec3(0));
            rb->setAngularVelocity(gw::Vec3(0));
            rb->isKinematic = true;
        }
        if (VehicleController* vc = v->vehicleController.get()) {
            vc->handbrakeValue = 1.f;
            vc->gas = 0.f;
        }
        if (v->soundController) v->soundController->playsounds = false;
        // The trailer has a body of its own, so freezing the truck would not hold it.
        if (v->trailer && v->trailer->rigidbody) v->trailer->rigidbody->isKinematic = true;
        // An empty template name means no skid marks and no warning. Otherwise each vehicle gets
        // its own copy, so two vehicles do not share one drawer.
        if (!skidmarks.empty()) {
            gw::GameObject* copy = gameObject().engine().instantiate(skidmarks, gw::Vec3(0), gw::Quat(1, 0, 0, 0));
            gw::SkidMarks* marks = copy ? copy->getComponent<gw::SkidMarks>() : nullptr;
            auto* dyn = v->getComponent<gw::VehicleDynamics>();
            if (marks && dyn) dyn->setSkidMarks(marks);
            else gw::Log::warning(std::string(kLog) + "skid-mark template \"" + skidmarks + "\" gave no drawer.");
        }
    }
}

// Adds one traffic component to this object per usable network, so it must run after the map is
// loaded and vehicles[0] exists. A network without Waypoints is skipped with a warning; the drive
// still starts.
void MainGameplay::StartTraffic() {
    traffic_scripts.clear();
    const bool hw = map->isHighway;
    const float minD = hw ? kHighwayTrafficMin : kTrafficMin;
    const float maxD = hw ? kHighwayTrafficMax : kTrafficMax;
    gw::GameObject* player = &vehicles[0]->gameObject();
    for (const auto& entry : map->waypoints) {
        Waypoints* w = entry ? entry->getComponent<Waypoints>() : nullptr;
        if (!w) {
            gw::Log::warning(std::string(kLog) + "a car network of the map has no Waypoints; skipped.");
            continue;
        }
        auto* ai = gameObject().addComponent<AI_Traffic>();
        ai->Go(this, &entry->gameObject(), player, minD, maxD, w->closed, w->Highway, w->max_cars, false, false);
        // Only the car scripts are kept in this list; the bike scripts below are added without
        // being recorded.
        traffic_scripts.emplace_back(ai);
    }
    for (const auto& entry : map->bike_waypoints) {
        Waypoints* w = entry ? entry->getComponent<Waypoints>() : nullptr;
        if (!w) {
            gw::Log::warning(std::string(kLog) + "a bike network of the map has no Waypoints; skipped.");
            continue;
        }
        auto* ai = gameObject().addComponent<AI_BikeTraffic>();
        ai->Go(this, &entry->gameObject(), player, minD, maxD, w->closed, w->max_cars);
    }
}

// Sets a general start hour first and lets mode 8 override it, so the order of the two parts
// matters. A missing weather system is not fatal.
void MainGameplay::WeatherTime() {
    if (!weather_system) {
        gw::Log::warning(std::string(kLog) + "no weather system in the scene; the hour stays as it is.");
        return;
    }
    const bool freeride = Level::multiplayer != 1 && Level::freeride != 0;
    // Noon is used in free ride or without a level; otherwise the level record decides.
    weather_system->setStartHour(freeride || !maplevel ? 12.f : maplevel->hour);
    if (Level::GetGameMode() == 8) {
        // The snow plough always starts on a snowy December afternoon.
        weather_system->setForecast(gw::Forecast::Snow);
        weather_system->month = 12;
        weather_system->setStartHour(16.f);
        weather_system->setCurrentHour(16.f);
        weather_system->hour16 = true;
    }
}

// Runs through without waiting for a frame, so the rest of the game does not see it half done. The
// go flag is raised near the end, once the panels, minimap and destination are set.
void MainGameplay::Init2() {
    gw::Time::setTimeScale(1.f);
    if (val_speed_metric) val_speed_metric->setText(Level::GetSpeed() != 0 ? "MPH" : "KM/H");
    controller_connected = !gw::Input::getJoystickNames().empty();
    if (controller_connected) {
        HideMainPanels(true);
        if (Panel_ControllerMapping) Panel_ControllerMapping->Show(false);
    }
    SetWheelVisible(false);
    // A connected controller or a non-zero setting goes straight to the steering and vehicle
    // controls; otherwise the driving-mode panel is used first.
    if (Level::GetSetDrivingPopup() != 0 || controller_connected) {
        SetGUISteering();
        SetVehicleGUI();
    } else {
        HideMainPanels(false);
        if (Panel_DrivingMode) Panel_DrivingMode->Show(false);
    }
    last_update_fwgear = gw::Time::time();
    if (val_load_progress) val_load_progress->setText("0%");
    const int mode = Level::GetGameMode();
    SetObjectActive(btn_howtoplay, mode == 0 || mode == 2);
    if (minimap) {
        // The minimap gets its transform and its link to this controller before Initiate is
        // called.
        gw::GameObject* mm = gameObject().engine().find("minimap");
        minimap->SetMinimapTransform(mm ? &mm->transform() : nullptr);
        minimap->main = this;
        minimap->Initiate();
    } else {
        gw::Log::warning(std::string(kLog) + "no minimap in the scene.");
    }
    // Must follow the minimap set-up, because it hands the destination's position to the minimap.
    // A single-player call first adds one to curr_destination, so a counter at -1 selects point 0.
    SetNextDestination();
    InputController::RestartPressed();
    // This is wall-clock time in whole seconds, unlike the game-time stamps around it, so the time
    // scale does not affect it.
    start_game_time = std::time(nullptr);
    setup_failed = false;
    go = true;
    initial_last_update = gw::Time::time();
}
