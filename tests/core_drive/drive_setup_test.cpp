// The drive set-up over a small fixture content root: tiny map, level and vehicle files written to a
// temporary folder, and the shipped "Gameplay" scene.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <iterator>
#include <thread>
#include <string>

#include "core/level.h"
#include "core/load_gameplay.h"
#include "core/main_gameplay.h"
#include "core/map.h"
#include "core/map_level.h"
#include "frontend/menu/level_button.h"
#include "machines/cargo/flat_bed_trailer.h"
#include "machines/cargo/trailer.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/engine/resource_path.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicles/vehicle_sound_controller.h"
#include "platform/weather/weather_system.h"
#include "traffic/ai_bike_traffic.h"
#include "traffic/ai_traffic.h"
#include "vehicle/player/camera_controller.h"
#include "vehicle/player/vehicle.h"
#include "vehicle/player/vehicle_controller.h"
#include "core/fly_panel.h"
#include "vehicle/player/touch_steering_wheel.h"
#include "platform/ui/controls.h"
#include "platform/ui/ui_root.h"
#include "platform/ui/widget.h"

namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 0.02f;

// The parent folders are made first because opening an output stream does not create them. An
// existing file is replaced, which lets a test overwrite a level and later put it back.
void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

// Builds a vehicle file in which only the id differs. "hitch" and "look" refer to the child
// objects of those names at the end of the text, so a name has to be changed in both places.
std::string vehicleTemplate(int id) {
    return R"({"name": "veh", "components": [{"type": "Rigidbody", "mass": 1000}, {"type": "Vehicle", "id": )" +
           std::to_string(id) +
           R"(, "trailer_attach": "hitch"}, {"type": "VehicleController"}, {"type": "Drivetrain"},
        {"type": "VehicleSoundController"}, {"type": "VehicleDynamics"}, {"type": "VehicleCameras", "CameraLookAtPoint": "look"}],
        "children": [{"name": "hitch", "position": [0, 0.5, -3]}, {"name": "look", "position": [0, 1.5, 0]}]})";
}

// A content root with the shipped Gameplay scene and anim clips plus small maps, levels and vehicles.
class ContentRoot {
public:
    // Writes the content first and makes the folder the content root last, so the root never
    // points to a half-written tree. The process id in the folder name keeps test programs that
    // run side by side apart, and clearing the folder first drops leftovers of an earlier run with
    // the same id.
    ContentRoot() {
        root = fs::temp_directory_path() / ("gw_drive_" + std::to_string(::getpid()));
        fs::remove_all(root);
        const fs::path shipped = GW_CONTENT_DIR;
        fs::create_directories(root / "scenes");
        // The shipped drive scene, with its test switch off so that the tests choose the drive.
        std::ifstream in(shipped / "scenes" / "Gameplay.json");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The match is literal, down to the single space. If the scene spells the switch another
        // way, the text is copied unchanged.
        const std::string on = "\"testmode\": true";
        if (auto at = text.find(on); at != std::string::npos) text.replace(at, on.size(), "\"testmode\": false");
        write(root / "scenes" / "Gameplay.json", text);
        // A second copy that keeps the shipped test switch, for the tests that are about that
        // switch. The temporary stream lives until the end of the whole statement, so its buffer
        // is still there while the text is read.
        write(root / "scenes" / "GameplayTest.json", std::string(std::istreambuf_iterator<char>(
            std::ifstream(shipped / "scenes" / "Gameplay.json").rdbuf()), {}));
        // A set-up that gives up goes back through this scene, so it has to exist in the small
        // content root too.
        fs::copy(shipped / "scenes" / "LoadGameplay.json", root / "scenes" / "LoadGameplay.json");
        fs::copy(shipped / "anim", root / "anim", fs::copy_options::recursive);
        // The position in this list is the vehicle id: entry 10 is "towtruck" and its file gets id
        // 10. The mode table below expects these ids, so the order must stay.
        const char* names[] = {"dumpertruck", "excavator", "cathaul", "bulldozer", "logtruck", "forklift",
                               "flatbed", "macara", "garbagetruck", "cementtruck", "towtruck", "snowtruck"};
        for (int id = 0; id < 12; ++id) write(root / "resources" / "Vehicles" / (std::string(names[id]) + ".json"), vehicleTemplate(id));
        // The trailer has a file of its own because it is an object separate from the flatbed that
        // pulls it. The table expects one wherever vehicle 6 stands last.
        write(root / "resources" / "Vehicles" / "flatbed_trailer.json",
              R"({"name": "trailer", "components": [{"type": "Rigidbody", "mass": 300}, {"type": "Trailer"}, {"type": "FlatBedTrailer"}]})");
        // Maps 0 to 5 exist and only map 1 is a highway. A drive on map 7 therefore fails for want
        // of a file.
        for (int m = 0; m < 6; ++m) writeMap(m, m == 1);
        // Each mode gets a career level and a multiplayer level. Their hours differ (7.5 and 9),
        // so the time of day in a drive tells which of the two was read.
        for (int mode = 0; mode < 9; ++mode) {
            writeLevel(mode, "_level0", "level0", 7.5f);
            writeLevel(mode, "_level_mp", "level_mp", 9.f);
        }
        gw::ResourcePath::setContentRoot(root);
    }
    // The content root is taken back before the folder goes, so that it does not point to deleted
    // files.
    ~ContentRoot() {
        gw::ResourcePath::setContentRoot({});
        fs::remove_all(root);
    }
    // The root object carries the name of the scene, and the loops are named by path from it. Loop
    // "a" sets its optional fields while "b" leaves them out, so both forms are read. The variants
    // v0 and v1 start inactive, so an active one must have been switched on. The free-ride points
    // at x 100 and 110 are far from the level's spawn points, so a position tells where it came
    // from.
    void writeMap(int m, bool highway) {
        const std::string n = "map" + std::to_string(m);
        write(root / "scenes" / (n + ".json"), R"({"objects": [{"name": ")" + n + R"(", "components": [{"type": "Map",
            "waypoints": ["loops/a", "loops/b"], "bike_waypoints": ["loops/bikes"], "isHighway": )" +
                                                   (highway ? "true" : "false") + R"(,
            "free_ride_spawn": "fr0", "free_ride_spawn2": "fr1", "mapIndex": ["v0", "v1"], "top_pause_minimap_pos": "pause"}],
          "children": [{"name": "fr0", "position": [100, 0, 0]}, {"name": "fr1", "position": [110, 0, 0]},
            {"name": "v0", "active": false}, {"name": "v1", "active": false}, {"name": "pause", "position": [5, 0, 6]},
            {"name": "loops", "children": [
              {"name": "a", "components": [{"type": "Waypoints", "closed": true, "max_cars": 4, "Highway": true}],
               "children": [{"name": "w0"}, {"name": "w1", "position": [10, 0, 0]}]},
              {"name": "b", "components": [{"type": "Waypoints"}], "children": [{"name": "w0"}]},
              {"name": "bikes", "components": [{"type": "Waypoints", "closed": true, "max_cars": 2}],
               "children": [{"name": "w0"}]}]}]}]})");
    }
    // The root object's name is passed apart from the file name so that a test can write a level
    // whose root does not match. Every spawn point has an x of its own: the multiplayer points lie
    // at -10, -20, -30 and -40, so slot 2 means x -30.
    void writeLevel(int mode, const std::string& suffix, const std::string& rootName, float hour) {
        write(root / "scenes" / (std::to_string(mode) + suffix + ".json"),
              R"({"objects": [{"name": ")" + rootName + R"(", "components": [{"type": "MapLevel",
            "SpawnPoint0": "s0", "SpawnPoint1": "s1", "DestinationPoints": ["d0", "d1"], "hour": )" +
                  std::to_string(hour) + R"(, "multiplayer_spawnpoints": ["m0", "m1", "m2", "m3"]}],
          "children": [{"name": "s0", "position": [1, 0, 2]}, {"name": "s1", "position": [20, 0, 2], "rotation": [0, 90, 0]},
            {"name": "d0", "position": [50, 0, 50]}, {"name": "d1", "position": [60, 0, 60]},
            {"name": "m0", "position": [-10, 0, 0]}, {"name": "m1", "position": [-20, 0, 0]},
            {"name": "m2", "position": [-30, 0, 0]}, {"name": "m3", "position": [-40, 0, 0]}]}]})");
    }
    // Open to the tests, which delete files from it or add new ones.
    fs::path root;
};

// Puts the static drive settings back to a plain career drive on map 0 before each test and offers
// helpers that load a drive and wait for it.
class DriveSetup : public ::testing::Test {
protected:
    // Also called by hand between the cases of a table test, so it must be able to run more than
    // once. loadGame starts at 1 so that the fall to 0 after a failed set-up can be seen, and
    // mapIndex 1 picks the second map variant.
    void SetUp() override {
        // An in-memory store keeps the tests away from the player's saved settings and starts each
        // one without stored values.
        gw::Prefs::install(std::make_unique<gw::MemoryPrefStore>());
        Level::freeride = 0;
        Level::multiplayer = 0;
        Level::host = 0;
        Level::mp_spawnpos = 0;
        Level::map = 0;
        Level::map_level = 0;
        Level::loadGame = 1;
        LevelButton::mapIndex = 1;
        MainGameplay::setup_failed = false;
        MainGameplay::testmode_requested = false;
        for (const char* e : {"GW_MODE", "GW_MAP", "GW_LEVEL", "GW_FREERIDE"}) ::unsetenv(e);
    }

    // Loads the drive scene with test mode off and runs frames until the set-up is done (or gave up).
    MainGameplay* drive(int mode) {
        // The mode has to be stored before the scene loads, because the set-up picks the level and
        // the vehicles by it.
        Level::SetGameMode(mode);
        engine.loadScene("Gameplay");
        MainGameplay* mg = MainGameplay::Instance();
        if (!mg) return nullptr;
        stepUntil([] { return !MainGameplay::Instance() || MainGameplay::Instance()->go || MainGameplay::setup_failed; });
        // Asked for again and not taken from mg, since a set-up that gave up may have removed the
        // controller during the frames. Callers must check the result for null and then look at
        // go.
        return MainGameplay::Instance();
    }

    // Scene files are read on a worker thread: frames run (with a short real pause) until `done` holds.
    template <class F>
    void stepUntil(F done) {
        // The condition is tested before the first frame, so nothing runs if it already holds. The
        // limit is 2000 frames, which is 40 s of game time and at least one real second of
        // sleeping. Reaching it is not reported here, so callers check the outcome themselves.
        for (int i = 0; i < 2000 && !done(); ++i) {
            engine.step(kFrame);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }

    // Declared before the engine on purpose: members are built in this order and destroyed in
    // reverse, so the files are there before the engine starts and until it is gone.
    ContentRoot content;
    gw::Engine engine;
};

// Uses the copy with the test switch left on and its own content and engine instead of the
// fixture. The log is captured from before the load, so an error raised while fields are resolved
// is counted.
TEST(GameplayScene, LoadsWithEveryFieldResolved) {
    ContentRoot content;
    gw::Engine engine;
    gw::LogCapture log;
    ASSERT_NE(engine.loadScene("GameplayTest"), nullptr);
    MainGameplay* mg = MainGameplay::Instance();
    ASSERT_NE(mg, nullptr);
    EXPECT_TRUE(mg->testmode) << "make play starts the test drive until the menus exist";
    EXPECT_EQ(mg->Panels_Messages.size(), 16u);
    for (auto& p : mg->Panels_Messages) EXPECT_TRUE(p);
    EXPECT_TRUE(mg->cameraController());
    EXPECT_TRUE(mg->weather_system && mg->minimap && mg->popup && mg->multiplayer_gpgs && mg->transition);
    EXPECT_TRUE(mg->joystick_right_macara && mg->slider_clutch && mg->star2_anim && mg->hShifter && mg->steering_wheel);
    EXPECT_EQ(log.errors(), 0) << (log.lines().empty() ? "" : log.lines().front().text);
}

// One row of the mode table: the drive settings, then what must come out. ids and at run in
// parallel and must be equally long, because one index walks through both. trailer speaks of the
// last vehicle in the row.
struct ModeCase {
    int mode;
    int freeride, multiplayer, host, slot;
    std::vector<std::string> ids;  // expected vehicle ids in index order
    std::vector<gw::Vec3> at;      // where each stands
    bool trailer;
    float hour;
};

// Career rows have one or two vehicles on the level's spawn points, free-ride rows use the map's
// points and start at noon, and multiplayer rows have a single vehicle. Row {3, 0, 0, 0, 0} reads:
// vehicle 5 at s0, vehicle 6 at s1 with its trailer, at half past seven.
TEST_F(DriveSetup, TableOverModes) {
    // These repeat the positions written by writeMap and writeLevel and have to be changed
    // together with them.
    const gw::Vec3 s0{1, 0, 2}, s1{20, 0, 2}, f0{100, 0, 0}, f1{110, 0, 0}, m0{-10, 0, 0}, m2{-30, 0, 0};
    const std::vector<ModeCase> cases = {
        {0, 0, 0, 0, 0, {"0", "1"}, {s0, s1}, false, 7.5f},
        {1, 0, 0, 0, 0, {"3", "2"}, {s0, s1}, false, 7.5f},
        {2, 0, 0, 0, 0, {"4"}, {s0}, false, 7.5f},
        {3, 0, 0, 0, 0, {"5", "6"}, {s0, s1}, true, 7.5f},
        {4, 1, 0, 0, 0, {"7", "6"}, {f0, f1}, true, 12.f},
        {5, 1, 0, 0, 0, {"8"}, {f0}, false, 12.f},
        {6, 0, 0, 0, 0, {"9"}, {s0}, false, 7.5f},
        {7, 0, 0, 0, 0, {"10"}, {s0}, false, 7.5f},
        {8, 0, 0, 0, 0, {"11"}, {s0}, false, 16.f},
        {0, 0, 1, 1, 2, {"1"}, {m0}, false, 9.f},  // the host's excavator always at point 0
        {0, 0, 1, 0, 2, {"0"}, {m2}, false, 9.f},  // a guest's dumper at its slot
        {3, 0, 1, 0, 2, {"6"}, {m2}, true, 9.f},
        {8, 0, 1, 0, 0, {"11"}, {m0}, false, 16.f},
    };
    // The rows share one engine, so each drive also replaces the scenes of the row before it. The
    // trace names the row in a failure, since the line number alone would not tell them apart.
    for (const ModeCase& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " freeride " + std::to_string(c.freeride) + " mp " +
                     std::to_string(c.multiplayer) + " host " + std::to_string(c.host));
        Level::freeride = c.freeride;
        Level::multiplayer = c.multiplayer;
        Level::host = c.host;
        Level::mp_spawnpos = c.slot;
        MainGameplay* mg = drive(c.mode);
        ASSERT_NE(mg, nullptr);
        ASSERT_TRUE(mg->go) << "set-up did not finish";
        ASSERT_EQ(mg->vehicles.size(), c.ids.size());
        for (size_t i = 0; i < c.ids.size(); ++i) {
            Vehicle* v = mg->vehicles[i].get();
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(std::to_string(v->id), c.ids[i]);
            // Height is left out: only the place on the ground is compared with the spawn point.
            const gw::Vec3 p = v->transform().position();
            EXPECT_NEAR(p.x, c.at[i].x, 1e-3);
            EXPECT_NEAR(p.z, c.at[i].z, 1e-3);
            EXPECT_EQ(v->main.get(), mg);
            // The driven vehicle's body is released by the touch layout; the other one stays frozen.
            if (i > 0) {
                EXPECT_TRUE(v->rigidbody->isKinematic);
            }
            // The vehicles are handed over with the handbrake on and silent.
            EXPECT_EQ(v->vehicleController->handbrakeValue, 1.f);
            EXPECT_FALSE(v->soundController->playsounds);
        }
        // The last vehicle is the flatbed only in rows that expect a trailer. In the others this
        // is just whichever vehicle comes last, and it must have none.
        Vehicle* flatbed = mg->vehicles.back().get();
        if (c.trailer) {
            // The links have to run both ways, from vehicle to trailer and back, and the joint
            // must exist while the trailer's body is still frozen.
            ASSERT_TRUE(flatbed->trailer);
            EXPECT_EQ(flatbed->trailer->vehicle.get(), flatbed);
            ASSERT_TRUE(flatbed->flatbed_trailer);
            EXPECT_EQ(flatbed->flatbed_trailer->vehicle.get(), flatbed);
            EXPECT_TRUE(flatbed->trailer_joint);
            EXPECT_TRUE(flatbed->trailer->rigidbody->isKinematic);
        } else {
            EXPECT_FALSE(flatbed->trailer);
        }
        // Scenes: map (multiplayer: by mode), level unless free ride.
        const int mapNo = c.multiplayer ? MainGameplay::MultiplayerMap(c.mode) : 0;
        EXPECT_NE(engine.findScene("map" + std::to_string(mapNo)), nullptr);
        // Mode 3 gives "3_level0" in a career drive and "3_level_mp" in multiplayer. In free ride
        // neither the scene nor maplevel may be there.
        const std::string level = std::to_string(c.mode) + (c.multiplayer ? "_level_mp" : "_level0");
        EXPECT_EQ(engine.findScene(level) != nullptr, c.freeride == 0);
        EXPECT_EQ(mg->maplevel.get() != nullptr, c.freeride == 0);
        // Spawners: single player only, with the map's window.
        auto cars = mg->gameObject().getComponents<AI_Traffic>();
        auto bikes = mg->gameObject().getComponents<AI_BikeTraffic>();
        if (c.multiplayer) {
            EXPECT_TRUE(cars.empty());
            EXPECT_TRUE(bikes.empty());
            EXPECT_TRUE(mg->traffic_scripts.empty());
        } else {
            // One spawner for each loop of the map: "a" and "b" for cars and one for bikes. The
            // counts are asserted because the lines below index into the lists.
            ASSERT_EQ(cars.size(), 2u);
            ASSERT_EQ(bikes.size(), 1u);
            EXPECT_EQ(mg->traffic_scripts.size(), 2u);
            // The normal window is 120 to 250; the highway test below expects a wider one. The
            // other values come from loop "a", which allows 4 cars and has two waypoints.
            EXPECT_FLOAT_EQ(cars[0]->minimumDistance, 120.f);
            EXPECT_FLOAT_EQ(cars[0]->maximumDistance, 250.f);
            EXPECT_TRUE(cars[0]->closedTrack);
            EXPECT_TRUE(cars[0]->highway);
            EXPECT_EQ(cars[0]->maxCars, 4);
            EXPECT_EQ(cars[0]->waypoints.size(), 2u);
            EXPECT_EQ(cars[0]->truck.get(), &mg->vehicles[0]->gameObject());
            EXPECT_FLOAT_EQ(bikes[0]->maximumDistance, 250.f);
            EXPECT_EQ(bikes[0]->maxBikes, 2);
            // The chosen map variant is switched on.
            EXPECT_TRUE(mg->map->mapIndex[1]->activeSelf());
            EXPECT_FALSE(mg->map->mapIndex[0]->activeSelf());
        }
        // Weather start.
        EXPECT_NEAR(mg->weather_system->currentHour(), c.hour, 0.05);
        // Mode 8 sets its own weather: snow in December at 16:00, although its level files say 7.5
        // and 9.
        if (c.mode == 8) {
            EXPECT_EQ(mg->weather_system->currentForecast(), gw::Forecast::Snow);
            EXPECT_EQ(mg->weather_system->month, 12);
            EXPECT_TRUE(mg->weather_system->hour16);
        }
        // Camera on the first vehicle; first destination shown in a career drive.
        EXPECT_EQ(mg->cameraController()->veh_cameras.get(), mg->vehicles[0]->getComponent<VehicleCameras>());
        if (!c.freeride && !c.multiplayer && c.mode != 8) {
            EXPECT_EQ(mg->curr_destination, 0);
            EXPECT_TRUE(mg->maplevel->DestinationPoints[0]->gameObject().activeSelf());
            // The garbage and tow jobs leave the other points as the scene has them.
            if (c.mode != 5 && c.mode != 7) {
                EXPECT_FALSE(mg->maplevel->DestinationPoints[1]->gameObject().activeSelf());
            }
        }
    }
}

// Map 1 is the only one written with isHighway. Level::map is set before drive() because the
// set-up reads it while loading.
TEST_F(DriveSetup, HighwayMapWidensTheSpawnWindow) {
    Level::map = 1;
    MainGameplay* mg = drive(2);
    ASSERT_TRUE(mg && mg->go);
    auto cars = mg->gameObject().getComponents<AI_Traffic>();
    ASSERT_FALSE(cars.empty());
    EXPECT_FLOAT_EQ(cars[0]->minimumDistance, 200.f);
    EXPECT_FLOAT_EQ(cars[0]->maximumDistance, 400.f);
    auto bikes = mg->gameObject().getComponents<AI_BikeTraffic>();
    ASSERT_FALSE(bikes.empty());
    EXPECT_FLOAT_EQ(bikes[0]->minimumDistance, 200.f);
}

// Values from the menu or a peer that cannot be used, and content that is missing: the set-up logs
// why and goes back through the loading scene with loadGame 0.
TEST_F(DriveSetup, RefusedValuesAndMissingContentReturnToTheMenu) {
    // prepare spoils one setting or file just before the drive, and logged is a part of the line
    // that must then appear. A fragment is enough, so the rest of the message may change.
    struct Case {
        const char* what;
        std::function<void(ContentRoot&)> prepare;
        int mode;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"mode 9", [](ContentRoot&) {}, 9, "game mode 9 is not 0..8"},
        {"mode -1", [](ContentRoot&) {}, -1, "game mode -1 is not 0..8"},
        {"slot outside the list", [](ContentRoot&) { Level::multiplayer = 1; Level::mp_spawnpos = 4; }, 2,
         "spawn slot 4 is not one of the level's 4"},
        {"negative slot", [](ContentRoot&) { Level::multiplayer = 1; Level::mp_spawnpos = -1; }, 5, "spawn slot -1"},
        {"missing map", [](ContentRoot&) { Level::map = 7; }, 0, "scene \"map7\" does not exist"},
        {"missing level", [](ContentRoot&) { Level::map_level = 9; }, 0, "scene \"0_level9\" does not exist"},
        {"missing template", [](ContentRoot& c) { fs::remove(c.root / "resources" / "Vehicles" / "towtruck.json"); }, 7,
         "\"Vehicles/towtruck\" does not exist"},
        {"missing root", [](ContentRoot& c) { c.writeLevel(6, "_level0", "wrong_root", 12); }, 6,
         "has no root object \"level0\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework calls SetUp once per test, not per case, so it is repeated here to undo
        // the statics of the case before. prepare has to come after it or its changes would be
        // overwritten.
        SetUp();
        c.prepare(content);
        // A new capture for each case, so that a line logged by an earlier one cannot satisfy the
        // search.
        gw::LogCapture log;
        MainGameplay* mg = drive(c.mode);
        EXPECT_TRUE(MainGameplay::setup_failed);
        EXPECT_EQ(Level::loadGame, 0);
        bool found = false;
        for (auto& l : log.lines()) found = found || l.text.find(c.logged) != std::string::npos;
        EXPECT_TRUE(found) << "no log line with: " << c.logged;
        // The next frame switches to the loading scene, which finds no menu and stays put.
        stepUntil([&] { return engine.findScene("LoadGameplay") != nullptr; });
        for (int i = 0; i < 5; ++i) engine.step(kFrame);
        EXPECT_NE(engine.findScene("LoadGameplay"), nullptr);
        EXPECT_EQ(MainGameplay::Instance(), nullptr);
        (void)mg;
        // Files changed by prepare are not restored by SetUp, so the right root name is written
        // back here. The removed tow truck file stays away, which is harmless to the cases after
        // it because they do not use mode 7.
        if (std::string(c.what) == "missing root") content.writeLevel(6, "_level0", "level0", 7.5f);
    }
}

// Walks through the choice in order. A wanted game goes to the drive; otherwise the menu is taken
// if its scene exists. Without a menu the test drive is requested, unless a set-up has already
// failed, which would lead to an endless round of loading and failing.
TEST_F(DriveSetup, LoaderGoesToTheDriveOrTheMenu) {
    Level::loadGame = 1;
    EXPECT_EQ(LoadGameplay::NextScene(), "Gameplay");
    Level::loadGame = 0;
    EXPECT_EQ(LoadGameplay::NextScene(), "Gameplay") << "no menu yet: the test drive";
    EXPECT_TRUE(MainGameplay::testmode_requested);
    MainGameplay::setup_failed = true;
    EXPECT_EQ(LoadGameplay::NextScene(), "") << "a failed drive is not started again";
    // setup_failed is still up here, so this also shows that an existing menu is chosen after a
    // failure. The file is found although it was written after the first calls.
    write(content.root / "scenes" / "MainMenu.json", R"({"objects": []})");
    EXPECT_EQ(LoadGameplay::NextScene(), "MainMenu");
}

TEST_F(DriveSetup, EnvironmentPicksTheTestDrive) {
    ::setenv("GW_MODE", "8", 1);
    ::setenv("GW_LEVEL", "0", 1);
    ::setenv("GW_MAP", "2", 1);
    // Stored as 1 so that the 8 read back below must have come from the environment.
    Level::SetGameMode(1);
    engine.loadScene("GameplayTest");  // the shipped scene: its controller has testmode on
    MainGameplay* mg = MainGameplay::Instance();
    ASSERT_NE(mg, nullptr);
    // Checked before any frame has run: the variables are taken over during the scene load itself.
    // Together they select the scenes map2 and 8_level0, which both exist in the fixture.
    EXPECT_EQ(Level::GetGameMode(), 8);
    EXPECT_EQ(Level::map, 2);
    EXPECT_EQ(Level::map_level, 0);
    stepUntil([&] { return mg->go || MainGameplay::setup_failed; });
    ASSERT_TRUE(mg->go);
    EXPECT_EQ(mg->vehicles[0]->id, 11);

    // The second load gets a mode outside 0 to 8 and a level that is no number. Each has to leave
    // a warning, and the mode must go to 0 and not keep the 8 of the first load.
    gw::LogCapture log;
    ::setenv("GW_MODE", "12", 1);
    ::setenv("GW_LEVEL", "x", 1);
    engine.loadScene("GameplayTest");
    EXPECT_EQ(Level::GetGameMode(), 0) << "a bad value is ignored: the scene's test mode stands";
    EXPECT_GE(log.count(gw::LogLevel::Warning), 2);
    // Environment variables belong to the whole process and would steer the drives of later tests.
    for (const char* e : {"GW_MODE", "GW_MAP", "GW_LEVEL"}) ::unsetenv(e);
}

}  // namespace

// What a player would see of a widget this frame: empty when it is drawn inside the 1280 x 720 screen
// with some alpha (and, for a label, some text); otherwise why not.
static std::string notOnScreen(const gw::Widget* w) {
    if (!w) return "missing";
    const std::string name = w->gameObject().name();
    if (!w->visible()) return name + " is hidden";
    if (w->finalAlpha() <= 0.05f) return name + " has alpha " + std::to_string(w->finalAlpha());
    if (auto* l = dynamic_cast<const gw::Label*>(w); l && l->printedText().empty()) return name + " has no text";
    // Commands for the whole interface are collected and filtered by widget. A widget may issue
    // several, and one that is transparent or out of bounds is enough to fail it. Being partly
    // outside counts too: x 1200 with width 100 ends at 1300, past 1280.
    std::vector<gw::UIDrawCommand> list;
    gw::UIRoot::collectAll(list);
    bool drawn = false;
    for (const auto& c : list) {
        if (c.widget != w) continue;
        drawn = true;
        if (c.color.a <= 0.05f) return name + " is drawn transparent";
        if (c.rect.x < 0 || c.rect.y < 0 || c.rect.x + c.rect.w > 1280.f || c.rect.y + c.rect.h > 720.f)
            return name + " is drawn off screen at " + std::to_string(c.rect.x) + ", " + std::to_string(c.rect.y);
    }
    return drawn ? "" : name + " is not in the draw list";
}

// After the set-up of a returning player the dashboard read-outs and both control panels are on the
// screen; on the first drive only the driving-mode choice is. Pause and failure swap in their panels.
TEST_F(DriveSetup, HeadsUpPanelsAreOnScreen) {
    // Set before the drive starts so that the panels are laid out for the same size that
    // notOnScreen measures against.
    gw::UIRoot::setScreenSize({1280, 720});
    // Written after SetUp has installed the empty store and before drive() reads it; the value 1
    // makes this a returning player.
    gw::Prefs::store().setInt("drivingpopup", 1);
    gw::Prefs::store().setInt("drivingmode", 1);
    MainGameplay* mg = drive(0);
    ASSERT_TRUE(mg && mg->go);
    for (int i = 0; i < 30; ++i) engine.step(kFrame);  // any slide has finished
    auto firstWidget = [](const gw::Ref<gw::GameObject>& o) { return o ? o->getComponent<gw::Widget>() : nullptr; };
    // Only one of the two gear labels is in use, depending on the transmission mode, so the test
    // follows that choice instead of fixing one.
    const gw::Widget* gear = mg->transmission_mode == 1 ? mg->val_gear_man.get() : mg->val_gear.get();
    const gw::Widget* rpm = mg->rpm_progressbar ? mg->rpm_progressbar->getComponent<gw::Widget>() : nullptr;
    const std::vector<const gw::Widget*> driving = {mg->val_speed.get(), mg->val_speed_metric.get(), gear, rpm,
                                                    mg->val_time.get(), firstWidget(mg->btn_handbrake),
                                                    firstWidget(mg->btn_lightsswitch)};
    for (const gw::Widget* w : driving) EXPECT_EQ(notOnScreen(w), "");
    const gw::Widget* otherGear = mg->transmission_mode == 1 ? mg->val_gear.get() : mg->val_gear_man.get();
    EXPECT_NE(notOnScreen(otherGear), "") << "the two gear read-outs share one spot";
    EXPECT_TRUE(mg->Panel_Dashboard->active && mg->Panel_Left->active && mg->Panel_Right->active);
    // Everything the three panels draw is on the screen; the touch wheel, unused with steering buttons,
    // draws nothing over the view.
    for (const gw::Ref<FlyPanel>& p : {mg->Panel_Dashboard, mg->Panel_Left, mg->Panel_Right}) {
        for (const gw::Widget* w : p->gameObject().getComponentsInChildren<gw::Widget>()) {
            if (!w->visible()) continue;
            // These bounds are measured from the middle of the screen, with x and y as the lower
            // corner and z and w as the upper one. The limits are therefore half of 1280 x 720,
            // unlike the draw commands, which count from 0.
            const gw::Vec4 b = w->uiBounds();
            EXPECT_TRUE(b.x >= -640.f && b.y >= -360.f && b.z <= 640.f && b.w <= 360.f) << w->gameObject().name();
        }
    }
    ASSERT_TRUE(mg->steering_wheel);
    EXPECT_FALSE(mg->steering_wheel->visible);
    for (const gw::Widget* w : mg->steering_wheel->gameObject().getComponentsInChildren<gw::Widget>())
        EXPECT_NE(notOnScreen(w), "") << w->gameObject().name() << " of the hidden wheel is drawn";

    // The speed read-out has to vanish and come back, each within a single frame, so the panels do
    // not depend on a slide that needs running time.
    mg->Pause(true);
    engine.step(kFrame);
    EXPECT_NE(notOnScreen(mg->val_speed.get()), "");
    // find() gives null for a path that does not exist, so the address is taken only after a
    // check, and the assertion below reports a missing title.
    const gw::GameObject* pauseTitle = mg->Panel_Pause->gameObject().transform().find("content/title")
                                           ? &mg->Panel_Pause->gameObject().transform().find("content/title")->gameObject()
                                           : nullptr;
    ASSERT_NE(pauseTitle, nullptr);
    EXPECT_EQ(notOnScreen(pauseTitle->getComponent<gw::Widget>()), "");
    mg->Pause(false);
    engine.step(kFrame);
    EXPECT_EQ(notOnScreen(mg->val_speed.get()), "");

    mg->MissionFailed();
    for (int i = 0; i < 30; ++i) engine.step(kFrame);
    // Entry 15 is the last of the sixteen messages and the one shown on failure. The size is
    // asserted first because the next line indexes without a check.
    ASSERT_EQ(mg->Panels_Messages.size(), 16u);
    gw::Transform* failText = mg->Panels_Messages[15]->gameObject().transform().find("content/text");
    ASSERT_NE(failText, nullptr);
    EXPECT_EQ(notOnScreen(failText->gameObject().getComponent<gw::Widget>()), "");
    EXPECT_NE(notOnScreen(mg->val_speed.get()), "");
}

// The counterpart of the test above: with the popup value at 0 the choice panel takes the place of
// the dashboard. Each path is looked up from the panel, so a renamed child fails with its path in
// the message.
TEST_F(DriveSetup, FirstDriveShowsOnlyTheDrivingModeChoice) {
    gw::UIRoot::setScreenSize({1280, 720});
    gw::Prefs::store().setInt("drivingpopup", 0);
    MainGameplay* mg = drive(0);
    ASSERT_TRUE(mg && mg->go);
    for (int i = 0; i < 30; ++i) engine.step(kFrame);
    gw::Transform* panel = &mg->Panel_DrivingMode->gameObject().transform();
    for (const char* path : {"content/title", "content/btn_mode_tilt", "content/btn_mode_buttons",
                             "content/btn_mode_wheel", "content/btn_mode_real", "content/btn_mode_real/btn_mode_real_label", "content/hint"}) {
        gw::Transform* t = panel->find(path);
        ASSERT_NE(t, nullptr) << path;
        EXPECT_EQ(notOnScreen(t->gameObject().getComponent<gw::Widget>()), "") << path;
    }
    EXPECT_NE(notOnScreen(mg->val_speed.get()), "");
}

// The waiting matters here: the 30 frames last 0.6 s and outlast the slide. Measured earlier, the
// panel could still be partly outside the screen, which notOnScreen reports as off screen.
TEST_F(DriveSetup, ResultPanelSlidesOntoTheScreen) {
    gw::UIRoot::setScreenSize({1280, 720});
    gw::Prefs::store().setInt("drivingpopup", 1);
    MainGameplay* mg = drive(0);
    ASSERT_TRUE(mg && mg->go);
    mg->WinFail(true);
    for (int i = 0; i < 30; ++i) engine.step(kFrame);  // the slide takes 0.35 s
    gw::Transform* panel = &mg->Panel_Winfail->gameObject().transform();
    for (const char* path : {"content/background", "content/winfail_title", "content/btn_restart", "content/btn_menu"}) {
        gw::Transform* t = panel->find(path);
        ASSERT_NE(t, nullptr) << path;
        EXPECT_EQ(notOnScreen(t->gameObject().getComponent<gw::Widget>()), "") << path;
    }
    // The result replaces the dashboard and does not lie on top of it, so the speed must be gone.
    EXPECT_NE(notOnScreen(mg->val_speed.get()), "");
}
