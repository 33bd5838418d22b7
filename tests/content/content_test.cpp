// The generated content: the committed files are what tools/gen_content.py writes, and every shipped
// map, level and vehicle template loads into an engine without a logged error.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/map.h"
#include "core/map_level.h"
#include "platform/anim/animation.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/resource_path.h"
#include "platform/physics/terrain.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/light.h"
#include "platform/render/particle_system.h"
#include "platform/vehicles/vehicle_sound_controller.h"
#include "machines/cargo/trailer.h"
#include "vehicle/lights/vehicle_light.h"
#include "traffic/waypoints.h"
#include "vehicle/player/vehicle.h"

namespace fs = std::filesystem;

namespace {

// Component types the content names that other modules provide; without one, loading cannot be clean.
const char* const kGameTypes[] = {"Map",     "MapLevel",      "Waypoints", "Vehicle",        "VehicleController",
                                  "VehicleCameras", "Trailer", "FlatBedTrailer", "Terrain", "TerrainCollider",
                                  "WheelCollider",  "Drivetrain", "MeshDamage", "VehicleDynamics",
                                  "VehicleSoundController", "SkidMarks", "VehicleLight"};

std::string missingType() {
    for (const char* t : kGameTypes)
        if (!gw::ComponentRegistry::has(t)) return t;
    return {};
}

// A macro and not a function, because GTEST_SKIP() returns from the function it stands in: used in
// the test body, it leaves the test before a scene is loaded. The do/while wrapper makes it one
// statement and keeps its local string out of the caller's scope.
#define REQUIRE_GAME_TYPES()                                                                        \
    do {                                                                                            \
        std::string missing = missingType();                                                        \
        if (!missing.empty()) GTEST_SKIP() << "component type '" << missing << "' is not built yet"; \
    } while (0)

fs::path contentRoot() { return gw::ResourcePath::contentRoot(); }

// Binary mode keeps the bytes as they are on disk, which the comparison of fresh and committed
// files needs. A file that cannot be opened comes back as an empty string, the same as an empty
// file, so a caller that must tell them apart tests for existence first.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string firstError(const gw::LogCapture& log) {
    for (auto& l : log.lines())
        if (l.level == gw::LogLevel::Error) return l.text;
    return {};
}

// The generated scene names: maps, career levels and multiplayer levels.
std::vector<std::string> generatedScenes() {
    std::vector<std::string> out;
    // regex_match must cover the whole name, so map0.json, 3_level7.json and 3_level_mp.json pass
    // while Gameplay.json does not. The five characters cut off below are the .json ending, which
    // leaves the name loadScene() takes.
    const std::regex pattern(R"((map[0-9]+|[0-9]_level([0-9]+|_mp))\.json)");
    for (auto& e : fs::directory_iterator(contentRoot() / "scenes")) {
        std::string f = e.path().filename().string();
        if (std::regex_match(f, pattern)) out.push_back(f.substr(0, f.size() - 5));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The position in this list is not the vehicle id: bulldozer stands at 2 and cathaul at 3, but
// their ids are 3 and 2. Tests that read a Vehicle from each entry use the list as it is; those
// that also cover the flatbed trailer append it.
const std::vector<std::string> kVehicles = {"dumpertruck", "excavator",    "bulldozer",   "cathaul", "logtruck",
                                            "forklift",    "flatbed",      "macara",      "garbagetruck",
                                            "cementtruck", "towtruck",     "snowtruck"};

// ---- the generator's output is what the repository ships ----------------------------------------

TEST(GeneratedContent, CommittedFilesMatchAFreshRun) {
    if (std::system("python3 --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
    // canonical() resolves links and dots, so parent_path() below gives the real parent of the
    // content directory, where tools is looked for. It throws when the content root does not
    // exist.
    const fs::path root = fs::canonical(contentRoot());
    const fs::path script = root.parent_path() / "tools" / "gen_content.py";
    ASSERT_TRUE(fs::exists(script)) << script;
    std::mt19937 rng(std::random_device{}());
    const fs::path out = fs::temp_directory_path() / ("gw_content_" + std::to_string(rng()));
    // Paths go to the shell in single quotes; a path holding one is not used.
    for (const fs::path* p : {&script, &out})
        ASSERT_EQ(p->string().find('\''), std::string::npos) << *p;
    // Single quotes make the shell take the paths literally, spaces and dollar signs included. A
    // non-zero exit status of the script ends the test here, before the file comparison.
    const std::string cmd = "python3 '" + script.string() + "' --out '" + out.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    int files = 0;
    std::vector<std::string> differing;
    // Walks the fresh output, so a file counts as differing when the committed tree lacks it or
    // holds other bytes. The sum below comes to 149 files.
    for (auto& e : fs::recursive_directory_iterator(out)) {
        if (!e.is_regular_file()) continue;
        ++files;
        const fs::path rel = fs::relative(e.path(), out);
        // Existence is tested first because readFile() gives an empty string for a missing file,
        // which would equal an empty generated one.
        if (!fs::exists(root / rel) || readFile(root / rel) != readFile(e.path())) differing.push_back(rel.string());
    }
    fs::remove_all(out);
    // 6 maps with two terrain files each, 90 career and 9 multiplayer levels, 13 vehicles, skid marks,
    // the crash effect, the steering clip and 16 sound clips.
    EXPECT_EQ(files, 6 * 3 + 90 + 9 + 13 + 1 + 1 + 1 + 16);
    // front() on an empty vector would be undefined, but gtest builds the message only after the
    // check has failed, when the list has at least one entry.
    EXPECT_TRUE(differing.empty()) << differing.size() << " files differ from a fresh run of tools/gen_content.py, "
                                   << "first: " << differing.front() << " (run the generator and commit)";
}

// ---- every shipped scene loads cleanly --------------------------------------------------------------

TEST(GeneratedContent, EveryMapAndLevelSceneLoadsWithoutErrors) {
    REQUIRE_GAME_TYPES();
    const auto scenes = generatedScenes();
    // Pins the number found, 105, so that an empty or half-filled scenes directory cannot pass by
    // giving the loop too little to do.
    ASSERT_EQ(scenes.size(), 6u + 90u + 9u);
    for (const std::string& name : scenes) {
        SCOPED_TRACE(name);
        // A new engine and log capture per scene: objects of one scene cannot be found by the
        // lookups of the next, and an error is charged to the scene that logged it.
        gw::Engine engine;
        gw::LogCapture log;
        ASSERT_NE(engine.loadScene(name, gw::LoadMode::Additive), nullptr) << firstError(log);
        EXPECT_EQ(log.errors(), 0) << firstError(log);
        if (name.rfind("map", 0) == 0) {
            gw::GameObject* root = engine.find(name);
            ASSERT_NE(root, nullptr);
            EXPECT_NE(root->getComponent<Map>(), nullptr);
        } else {
            // The root of a level does not carry the mode digit: 3_level7 is searched as level7,
            // and 3_level_mp as level_mp.
            const std::string rootName = name.find("_mp") != std::string::npos ? "level_mp" : name.substr(name.find("level"));
            gw::GameObject* root = engine.find(rootName);
            ASSERT_NE(root, nullptr) << rootName;
            EXPECT_NE(root->getComponent<MapLevel>(), nullptr);
        }
    }
}

TEST(GeneratedContent, EveryVehicleTemplateInstantiatesWithoutErrors) {
    REQUIRE_GAME_TYPES();
    gw::Engine engine;
    gw::LogCapture log;
    std::vector<std::string> all = kVehicles;
    all.push_back("flatbed_trailer");
    // The templates are made in one engine at the same spot; the engine is not stepped here, so
    // overlapping bodies get no chance to push each other apart. Errors add up in one log, and the
    // check at the end shows the first.
    for (const std::string& name : all) {
        SCOPED_TRACE(name);
        gw::GameObject* go = engine.instantiate("Vehicles/" + name, gw::Vec3(0, 0.5f, 0));
        ASSERT_NE(go, nullptr) << firstError(log);
        EXPECT_EQ(go->layer(), 8) << "player vehicles are on layer 8";
    }
    ASSERT_NE(engine.instantiate("Skidmarks"), nullptr) << firstError(log);
    // The trailer's own lamps, switched by the truck that tows it.
    Trailer* trailer = engine.find("flatbed_trailer")->getComponent<Trailer>();
    ASSERT_NE(trailer, nullptr);
    EXPECT_EQ(trailer->stops.size(), 2u);
    EXPECT_EQ(trailer->pozitii_spate.size(), 2u);
    EXPECT_EQ(trailer->blinkers_left.size() + trailer->blinkers_right.size() + trailer->rear_lights.size(), 3u);
    EXPECT_EQ(log.errors(), 0) << firstError(log);
}

// ---- what the game code looks up in them --------------------------------------------------------

TEST(GeneratedContent, VehicleTemplatesCarryTheirIdsWheelsAndNamedParts) {
    REQUIRE_GAME_TYPES();
    struct Case {
        const char* name;
        int id;
        int wheels;
        std::vector<const char*> parts;
    };
    // Rows are in id order, unlike kVehicles. Part paths start below the template's root, so
    // moving or renaming an object in a template breaks its row here.
    const std::vector<Case> cases = {
        {"dumpertruck", 0, 6, {"Body/dipper", "Body/dipper/dipper_door", "Body/dipper/pamant"}},
        {"excavator", 1, 6,
         {"Body/base_pivot/boom/stick/bucket", "Body/base_pivot/boom/stick/bucket/follow_point",
          "Body/base_pivot/boom/stick/bucket/pamant_cupa"}},
        {"cathaul", 2, 6, {"Body/dipper/trigger_incarcatura", "Body/dipper/rocks_spawn_mp"}},
        {"bulldozer", 3, 6, {"Body/brat/bucket"}},
        {"logtruck", 4, 6,
         {"Body/brat_baza/brat_2/brat_extensibil/ClawHead/clamp_hook/claw1",
          "Body/brat_baza/brat_2/brat_extensibil/ClawHead/clamp_hook/claw2", "Body/inside_trailer_trigger",
          "Body/logs_spawn_mp"}},
        {"forklift", 5, 4, {"Body/brat/furca"}},
        {"flatbed", 6, 6, {"trailer_attach"}},
        {"macara", 7, 6,
         {"Body/baza/brat_rotibil/brat_extensibil/lant_extensibil/hook_pos", "hook/container_pos"}},
        {"garbagetruck", 8, 6, {"Body/LifterMount/brat_baza/brat_2/garbage_pos_in"}},
        {"cementtruck", 9, 6, {"Body/cifa_rotibila/ciment_cifa"}},
        {"towtruck", 10, 4, {"Body/base_pivot/extending_chain/hook_pos", "hook", "Body/Siren_L", "Body/Siren_R"}},
        {"snowtruck", 11, 6, {"Body/plough", "Body/snow_particles"}},
    };
    gw::Engine engine;
    gw::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gw::GameObject* go = engine.instantiate(std::string("Vehicles/") + c.name);
        ASSERT_NE(go, nullptr) << firstError(log);
        auto* v = go->getComponent<Vehicle>();
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->id, c.id);
        EXPECT_TRUE(v->vehicleController);
        EXPECT_EQ(static_cast<int>(go->getComponentsInChildren<gw::WheelCollider>().size()), c.wheels);
        for (const char* part : c.parts) EXPECT_NE(go->transform().find(part), nullptr) << part;
        // Two lamps of each kind, each a switchable lamp with its light source.
        for (auto* lamps : {&v->stops, &v->blinkers_left, &v->blinkers_right, &v->low_beam, &v->high_beam,
                            &v->rear_lights}) {
            EXPECT_EQ(lamps->size(), 2u);
            for (auto& l : *lamps) {
                ASSERT_TRUE(l);
                EXPECT_NE(l->getComponent<gw::Light>(), nullptr) << l->gameObject().name();
            }
        }
        EXPECT_TRUE(v->projection_light);
        for (const char* anchor : {"Cameras/CameraLookAtPoint", "Cameras/interiorCamera", "Cameras/topCamera"})
            EXPECT_NE(go->transform().find(anchor), nullptr) << anchor;
    }
    EXPECT_EQ(log.errors(), 0) << firstError(log);
}

TEST(GeneratedContent, MapsCarryClosedLoopsSpawnsAndVariants) {
    REQUIRE_GAME_TYPES();
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        gw::Engine engine;
        gw::LogCapture log;
        const std::string name = "map" + std::to_string(i);
        ASSERT_NE(engine.loadScene(name, gw::LoadMode::Additive), nullptr) << firstError(log);
        Map* map = engine.find(name)->getComponent<Map>();
        ASSERT_NE(map, nullptr);
        // Map 0 needs three vehicle loops, the others one; a closed loop of at least eight points
        // is then asked of each vehicle and bike path.
        EXPECT_GE(map->waypoints.size(), i == 0 ? 3u : 1u);
        EXPECT_GE(map->bike_waypoints.size(), 1u);
        for (auto* list : {&map->waypoints, &map->bike_waypoints})
            for (auto& t : *list) {
                ASSERT_TRUE(t);
                auto* w = t->gameObject().getComponent<Waypoints>();
                ASSERT_NE(w, nullptr) << t->gameObject().name();
                EXPECT_TRUE(w->closed);
                EXPECT_GE(w->points().size(), 8u);
            }
        EXPECT_EQ(map->isHighway, i == 4);
        if (i == 4) {
            EXPECT_TRUE(map->waypoints[0]->gameObject().getComponent<Waypoints>()->Highway);
        }
        EXPECT_TRUE(map->free_ride_spawn && map->free_ride_spawn2 && map->top_pause_minimap_pos);
        ASSERT_EQ(map->mapIndex.size(), 2u);
        for (auto& v : map->mapIndex) EXPECT_TRUE(v && !v->activeSelf());
        gw::Terrain* terrain = engine.find(name + "/Terrain")->getComponent<gw::Terrain>();
        ASSERT_NE(terrain, nullptr);
        // The heightmap and splat files are read when the data is first used.
        gw::TerrainData* data = terrain->terrainData();
        EXPECT_EQ(log.errors(), 0) << firstError(log);
        EXPECT_GT(data->maxHeight(), data->minHeight()) << "hills";
        EXPECT_EQ(data->alphamapLayers(), 4);
        // Roads, spawn points and the pause view lie on the plateau at height 0; a road's splat is road.
        EXPECT_NEAR(terrain->worldHeight(map->free_ride_spawn->position()), 0.f, 0.01f);
        EXPECT_NEAR(terrain->worldHeight(map->free_ride_spawn2->position()), 0.f, 0.01f);
        for (auto& t : map->waypoints) {
            for (gw::Transform* wp : t->gameObject().getComponent<Waypoints>()->points()) {
                // Cell indices count from the terrain's corner, not from the world origin, so its
                // position is subtracted first. Dividing by the size gives a fraction of the side:
                // on a 1000 m side with 512 cells, 250 m is 0.25 and cell 128. A waypoint on the
                // far edge would give 512, one past the last cell, so the roads must stay inside.
                const gw::Vec3 p = wp->position() - terrain->getPosition();
                EXPECT_NEAR(terrain->worldHeight(wp->position()), 0.f, 0.01f) << wp->gameObject().name();
                const int ax = static_cast<int>(p.x / data->size().x * data->alphamapWidth());
                const int az = static_cast<int>(p.z / data->size().z * data->alphamapHeight());
                EXPECT_GT(data->alphamap(ax, az, 2), 0.5f) << wp->gameObject().name() << " is off the road";
            }
        }
    }
}

// Career levels on map 0: their points stand on its ground, the last destination is the finish, and
// the job grows with the level.
TEST(GeneratedContent, CareerLevelsStandOnMapZeroAndGrowWithTheLevel) {
    REQUIRE_GAME_TYPES();
    for (int mode = 0; mode < 9; ++mode) {
        // Starts again at 0 for each mode, so level 0 needs a three-star time above 0 and each
        // later level a longer one than the level before: after 60, another 60 fails.
        int prevTime = 0;
        for (int lvl = 0; lvl < 10; ++lvl) {
            SCOPED_TRACE(std::to_string(mode) + "_level" + std::to_string(lvl));
            gw::Engine engine;
            gw::LogCapture log;
            // The level's points are measured against the map's terrain, so both must be present
            // in one engine; additive loading keeps the map when the level comes in.
            ASSERT_NE(engine.loadScene("map0", gw::LoadMode::Additive), nullptr);
            ASSERT_NE(engine.loadScene(std::to_string(mode) + "_level" + std::to_string(lvl), gw::LoadMode::Additive),
                      nullptr);
            MapLevel* level = engine.find("level" + std::to_string(lvl))->getComponent<MapLevel>();
            ASSERT_NE(level, nullptr);
            ASSERT_TRUE(level->SpawnPoint0 && level->SpawnPoint1);
            ASSERT_FALSE(level->DestinationPoints.empty());
            EXPECT_GE(level->multiplayer_spawnpoints.size(), 4u);
            // More stars ask for a shorter time: 100 for one star, 80 for two and 60 for three
            // would pass, and equal times would not.
            EXPECT_LT(level->time_3_stars, level->time_2_stars);
            EXPECT_LT(level->time_2_stars, level->time_1_stars);
            EXPECT_GT(level->time_3_stars, prevTime);
            prevTime = level->time_3_stars;
            for (auto& d : level->DestinationPoints) {
                ASSERT_TRUE(d);
                EXPECT_FALSE(d->gameObject().activeSelf()) << "destinations wait to be switched on";
            }
            gw::Transform* finish = level->DestinationPoints.back()->find("finish_point");
            ASSERT_NE(finish, nullptr);
            EXPECT_EQ(finish->gameObject().tag(), "finish_point");

            gw::Terrain* terrain = engine.find("map0/Terrain")->getComponent<gw::Terrain>();
            // A terrain left flat would satisfy the height checks below without proving anything,
            // so ground above 0 is demanded first.
            ASSERT_GT(terrain->terrainData()->maxHeight(), 0.f) << "the heightmap file was not read";
            for (auto& s : {level->SpawnPoint0, level->SpawnPoint1}) {
                const gw::Vec3 p = s->position();
                // Spawn points float half a metre above the ground: over ground at 0, heights from
                // 0.45 to 0.55 pass. The four corner samples below span 12 by 16 m along the world
                // axes, whichever way the spawn point is turned, and must lie half a metre under
                // it as well.
                EXPECT_NEAR(p.y, terrain->worldHeight(p) + 0.5f, 0.05f) << s->gameObject().name();
                // Flat ground under the vehicle's whole footprint.
                for (float dx : {-6.f, 6.f})
                    for (float dz : {-8.f, 8.f})
                        EXPECT_NEAR(terrain->worldHeight(p + gw::Vec3(dx, 0, dz)), p.y - 0.5f, 0.05f);
            }
            for (auto& d : level->DestinationPoints)
                EXPECT_NEAR(d->position().y, terrain->worldHeight(d->position()), 0.05f);
            EXPECT_EQ(log.errors(), 0) << firstError(log);
        }
    }
}

// The record of one career level, read in an engine of its own (every level scene has a root "levelN").
struct Job {
    int rocks = 0, logs = 0, bins = 0, cement = 0, cars = 0, destinations = 0;
    float hour = 0;
};
// Returns plain numbers, since the engine and its MapLevel are gone when the function ends. The
// level scene is loaded without a map, as nothing here touches the terrain.
Job job(int mode, int lvl) {
    gw::Engine engine;
    engine.loadScene(std::to_string(mode) + "_level" + std::to_string(lvl), gw::LoadMode::Additive);
    gw::GameObject* root = engine.find("level" + std::to_string(lvl));
    MapLevel* l = root ? root->getComponent<MapLevel>() : nullptr;
    if (!l) {
        // ADD_FAILURE() is used because the ASSERT macros need a void function. The caller goes on
        // with zeros, so a comparison of two missing records, 0 < 0, fails too.
        ADD_FAILURE() << "no level record in " << mode << "_level" << lvl;
        return {};
    }
    // Filled by position, so this order must match the members of Job; two swapped int fields
    // would still compile.
    return {l->rocks_to_transport, l->logs_to_load, l->garbages_to_collect, l->cements_to_transport,
            l->cars_to_transport, static_cast<int>(l->DestinationPoints.size()), l->hour};
}

TEST(GeneratedContent, CareerTargetsFitTheirJob) {
    REQUIRE_GAME_TYPES();
    // First and last level of each job: the target grows.
    EXPECT_LT(job(1, 0).rocks, job(1, 9).rocks);
    EXPECT_LT(job(2, 0).logs, job(2, 9).logs);
    EXPECT_LT(job(3, 0).logs, job(3, 9).logs);
    EXPECT_LT(job(4, 0).logs, job(4, 9).logs);
    EXPECT_LT(job(5, 0).bins, job(5, 9).bins);
    EXPECT_LT(job(6, 0).cement, job(6, 9).cement);
    EXPECT_LT(job(7, 0).cars, job(7, 9).cars);
    EXPECT_LT(job(8, 0).rocks, job(8, 9).rocks);
    // One bin per destination; a fetch and a drop per towed car; a fill and a pour per cement load.
    for (int lvl : {0, 5, 9}) {
        SCOPED_TRACE(lvl);
        // With three bins, three destinations are expected; three cars or three loads of cement
        // need six.
        Job g = job(5, lvl), t = job(7, lvl), c = job(6, lvl);
        EXPECT_EQ(g.destinations, g.bins);
        EXPECT_EQ(t.destinations, 2 * t.cars);
        EXPECT_EQ(c.destinations, 2 * c.cement);
    }
    EXPECT_EQ(job(8, 3).hour, 16.f);
}

TEST(GeneratedContent, MultiplayerLevelsLieOnTheirModesMap) {
    REQUIRE_GAME_TYPES();
    // Indexed by mode: modes 0 and 6 share map 0, modes 2, 3 and 4 share map 1, and the rest have
    // a map each. The career levels above are checked on map 0 instead, whatever their mode.
    const int mapOf[9] = {0, 2, 1, 1, 1, 3, 0, 4, 5};
    const std::map<int, std::string> loadTag = {{1, "load_rocks"}, {2, "load_logs"}, {3, "load_load"}, {4, "load_load"}};
    for (int mode = 0; mode < 9; ++mode) {
        SCOPED_TRACE(mode);
        gw::Engine engine;
        gw::LogCapture log;
        ASSERT_NE(engine.loadScene("map" + std::to_string(mapOf[mode]), gw::LoadMode::Additive), nullptr);
        ASSERT_NE(engine.loadScene(std::to_string(mode) + "_level_mp", gw::LoadMode::Additive), nullptr);
        MapLevel* level = engine.find("level_mp")->getComponent<MapLevel>();
        ASSERT_NE(level, nullptr);
        EXPECT_GE(level->multiplayer_spawnpoints.size(), 4u);
        // Multiplayer destinations are drawn from 0 to 4.
        EXPECT_GE(level->DestinationPoints.size(), 5u);
        auto it = loadTag.find(mode);
        gw::GameObject* load = engine.find("level_mp/LoadPoint");
        // Modes 0 and 5 to 8 are not in the table and must have no LoadPoint, so a null result
        // from find() is what passes there.
        if (it == loadTag.end()) {
            EXPECT_EQ(load, nullptr);
        } else {
            ASSERT_NE(load, nullptr);
            EXPECT_EQ(load->tag(), it->second);
        }
        gw::Terrain* terrain = gw::Terrain::activeTerrain();
        ASSERT_NE(terrain, nullptr);
        ASSERT_GT(terrain->terrainData()->maxHeight(), 0.f) << "the heightmap file was not read";
        for (auto& s : level->multiplayer_spawnpoints)
            EXPECT_NEAR(s->position().y, terrain->worldHeight(s->position()) + 0.5f, 0.05f);
        for (auto& d : level->DestinationPoints)
            EXPECT_NEAR(d->position().y, terrain->worldHeight(d->position()), 0.05f);
        EXPECT_EQ(log.errors(), 0) << firstError(log);
    }
}

}  // namespace

namespace {

// Each drivable template dropped from its spawn height onto flat ground comes to rest on its wheels,
// upright, with its origin at the ground (the wheels are placed so that the tyres touch y = 0 at rest).
TEST(GeneratedContent, VehiclesSettleUprightOnTheirWheels) {
    REQUIRE_GAME_TYPES();
    std::vector<std::string> all = kVehicles;
    all.push_back("flatbed_trailer");
    for (const std::string& name : all) {
        SCOPED_TRACE(name);
        gw::Engine engine;
        gw::LogCapture log;
        // A 200 m square whose corner is at -100, -100, which puts its middle under the vehicle at
        // the origin. No heightmap is named, so the ground is flat at height 0.
        ASSERT_NE(engine.loadSceneFromText("ground", R"({"objects": [{"name": "Ground", "position": [-100, 0, -100],
            "components": [{"type": "Terrain", "heightmapResolution": 65, "size": [200, 10, 200]},
                           {"type": "TerrainCollider"}]}]})",
                                           gw::LoadMode::Single),
                  nullptr);
        gw::GameObject* go = engine.instantiate("Vehicles/" + name, gw::Vec3(0, 0.5f, 0));
        ASSERT_NE(go, nullptr) << firstError(log);
        // 150 steps of 0.035 s are 5.25 s of simulated time for the half-metre drop and for the
        // springs to calm down.
        for (int i = 0; i < 150; ++i) engine.step(0.035f);
        const gw::Vec3 p = go->transform().position();
        const gw::Vec3 up = go->transform().up();
        // The height of the unit up vector is the cosine of the tilt, so 0.99 allows about 8
        // degrees, whichever way the vehicle leans.
        EXPECT_GT(up.y, 0.99f) << "tilted";
        if (name == "flatbed_trailer") continue;  // it rests on its nose without a truck
        EXPECT_NEAR(p.y, 0.f, 0.1f);
        EXPECT_NEAR(p.x, 0.f, 0.1f);
        EXPECT_NEAR(p.z, 0.f, 0.1f);
        for (auto* w : go->getComponentsInChildren<gw::WheelCollider>()) {
            EXPECT_TRUE(w->isGrounded()) << w->gameObject().name();
            // Values from 0.4 to 0.6 pass for each wheel, so a load resting mostly on one axle or
            // one side fails even when the body looks level.
            EXPECT_NEAR(w->suspensionTravel(), 0.5f, 0.1f) << w->gameObject().name() << ": the springs share the weight";
        }
        EXPECT_EQ(log.errors(), 0) << firstError(log);
    }
}

}  // namespace

namespace {

// The first level of each mode on the real map 0: the mode's vehicles, dropped at the level's spawn
// points and left alone, come to rest on the terrain's flat ground where they were put.
TEST(GeneratedContent, ModeVehiclesRestOnMapZeroAtTheirSpawnPoints) {
    REQUIRE_GAME_TYPES();
    // Indexed by mode, with at most two names per row, because the spawns array below has two
    // points and is read with the same index.
    const std::vector<std::vector<std::string>> vehiclesOf = {
        {"dumpertruck", "excavator"}, {"bulldozer", "cathaul"}, {"logtruck"}, {"forklift", "flatbed"},
        {"macara", "flatbed"},        {"garbagetruck"},        {"cementtruck"}, {"towtruck"}, {"snowtruck"}};
    for (int mode = 0; mode < 9; ++mode) {
        SCOPED_TRACE(mode);
        gw::Engine engine;
        gw::LogCapture log;
        ASSERT_NE(engine.loadScene("map0", gw::LoadMode::Additive), nullptr);
        ASSERT_NE(engine.loadScene(std::to_string(mode) + "_level0", gw::LoadMode::Additive), nullptr);
        MapLevel* level = engine.find("level0")->getComponent<MapLevel>();
        ASSERT_NE(level, nullptr);
        std::vector<gw::GameObject*> made;
        const gw::Transform* spawns[2] = {level->SpawnPoint0.get(), level->SpawnPoint1.get()};
        for (size_t i = 0; i < vehiclesOf[mode].size(); ++i) {
            gw::GameObject* go =
                engine.instantiate("Vehicles/" + vehiclesOf[mode][i], spawns[i]->position(), spawns[i]->rotation());
            ASSERT_NE(go, nullptr) << firstError(log);
            made.push_back(go);
        }
        for (int i = 0; i < 150; ++i) engine.step(0.035f);
        for (size_t i = 0; i < made.size(); ++i) {
            SCOPED_TRACE(vehiclesOf[mode][i]);
            const gw::Vec3 p = made[i]->transform().position();
            const gw::Vec3 s = spawns[i]->position();
            // The origin comes to rest at ground level, half a metre below the spawn point: from a
            // spawn height of 0.5 it must end between -0.1 and 0.1.
            EXPECT_NEAR(p.y, s.y - 0.5f, 0.1f) << "on the ground";
            // Height is left out of the distance, as the half-metre drop alone would exceed the
            // limit.
            EXPECT_LT(glm::length(gw::Vec3(p.x - s.x, 0, p.z - s.z)), 0.3f) << "stays where it was put";
            EXPECT_GT(made[i]->transform().up().y, 0.99f);
        }
        EXPECT_EQ(log.errors(), 0) << firstError(log);
    }
}

}  // namespace

namespace {

// A clip the game plays must load as what the audio back end takes: 16-bit mono at a usual rate, a
// short file.
void expectPlayableClip(const std::string& name) {
    SCOPED_TRACE("clip " + name);
    gw::LogCapture log;
    auto clip = gw::AudioClip::load(name);
    // An ASSERT in a helper leaves the helper only, so the calling test goes on with its next
    // clip.
    ASSERT_NE(clip, nullptr) << firstError(log);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_TRUE(clip->frequency() == 22050 || clip->frequency() == 44100) << clip->frequency();
    EXPECT_GT(clip->length(), 0.2f);
    EXPECT_LT(clip->length(), 3.f);
    int peak = 0;
    // Widened to int before abs(), because 32768, the size of the lowest 16-bit sample, does not
    // fit in int16_t. The limit of 8000 is about a quarter of full scale.
    for (int16_t s : clip->samples()) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 8000) << "nearly silent";
}

// Every AudioSource in the shipped scenes and templates names a clip that exists and loads.
TEST(GeneratedContent, EveryClipNamedInContentLoads) {
    // A set, so a clip named by a dozen templates is loaded once and counts as 1 in the check
    // below.
    std::set<std::string> clips;
    // std::function gives the lambda a name it can call itself by. It goes on into the members of
    // an AudioSource too, and through objects and arrays alike, so the nesting depth of a source
    // does not matter.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
        if (j.is_object()) {
            if (j.value("type", "") == "AudioSource" && j.contains("clip")) clips.insert(j["clip"].get<std::string>());
            for (auto& [k, v] : j.items()) walk(v);
        } else if (j.is_array()) {
            for (auto& v : j) walk(v);
        }
    };
    // The false passed to parse() switches exceptions off: a broken file yields a discarded value,
    // which is neither object nor array, so walk() passes over it. The recursive iteration also
    // reaches templates in subdirectories.
    for (const char* dir : {"scenes", "resources"})
        for (auto& e : fs::recursive_directory_iterator(contentRoot() / dir))
            if (e.is_regular_file() && e.path().extension() == ".json")
                walk(nlohmann::json::parse(readFile(e.path()), nullptr, false));
    // Guards against a walk that finds nothing, which would leave the last loop empty and the test
    // green.
    for (const char* needed : {"level_complete", "level_failed", "star", "crash", "horn", "engine_diesel"})
        EXPECT_EQ(clips.count(needed), 1u) << needed << " is named by no scene or template";
    for (const std::string& c : clips) expectPlayableClip(c);
}

// What the Vehicle and its engine sound play: every source is there, waits to be played, and loads its
// clip; the exhaust and tyre spray wait too; the steering clip turns the cab's steering wheel.
TEST(GeneratedContent, VehicleSoundsAndEffectsAreWired) {
    REQUIRE_GAME_TYPES();
    gw::Engine engine;
    gw::LogCapture log;
    for (const std::string& name : kVehicles) {
        SCOPED_TRACE(name);
        gw::GameObject* go = engine.instantiate("Vehicles/" + name);
        ASSERT_NE(go, nullptr) << firstError(log);
        auto* v = go->getComponent<Vehicle>();
        ASSERT_NE(v, nullptr);
        std::vector<gw::AudioSource*> sources = {v->sound_blink.get(), v->sound_reverse.get(), v->sound_horn.get(),
                                                 v->start_engine.get(), v->stop_engine.get(),
                                                 v->sound_handbrake_on.get(), v->sound_handbrake_off.get(),
                                                 v->sound_speed_bump.get()};
        if (v->category > 0) {
            EXPECT_FALSE(v->sounds_air.empty()) << "heavy vehicles hiss when they stop";
            for (auto& s : v->sounds_air) sources.push_back(s.get());
        }
        auto* sc = v->soundController.get();
        ASSERT_NE(sc, nullptr);
        ASSERT_TRUE(sc->engineSound);
        EXPECT_TRUE(sc->engineSound->loop);
        sources.push_back(sc->engineSound.get());
        sources.push_back(sc->startSound.get());
        sources.push_back(sc->stopSound.get());
        for (gw::AudioSource* s : sources) {
            ASSERT_NE(s, nullptr);
            SCOPED_TRACE(s->gameObject().name());
            EXPECT_FALSE(s->playOnAwake);
            EXPECT_FALSE(s->isPlaying());
            EXPECT_NE(s->clip(), nullptr);
        }
        // Held or repeating sounds loop: the horn while held, the blinker and the reversing beep.
        EXPECT_TRUE(v->sound_horn->loop && v->sound_blink->loop && v->sound_reverse->loop);

        ASSERT_TRUE(v->smoke_system);
        EXPECT_FALSE(v->smoke_system->playOnAwake);
        EXPECT_FALSE(v->smoke_system->isPlaying());
        ASSERT_EQ(v->wheels_smoke.size(), 2u);
        for (auto& s : v->wheels_smoke) {
            ASSERT_TRUE(s);
            EXPECT_FALSE(s->isPlaying());
        }

        // Scrubbed to its ends, the clip turns the wheel a quarter either way.
        ASSERT_TRUE(v->driver_anim);
        gw::AnimationState* steer = v->driver_anim->state("steering");
        ASSERT_NE(steer, nullptr);
        gw::Transform* wheel = v->driver_anim->transform().find("SteeringColumn/SteeringWheel");
        ASSERT_NE(wheel, nullptr);
        // At speed 0 the clip does not run on by itself, so the pose follows the time set in the
        // loop; sample() applies it without an engine step.
        v->driver_anim->play("steering");
        steer->speed = 0.f;
        for (float t : {0.f, 1.f}) {
            steer->setNormalizedTime(t);
            v->driver_anim->sample();
            // An Euler angle of 270 is the same turn as -90; wrapping it to the half turn either
            // side of 0 makes the comparison independent of which one comes back.
            EXPECT_NEAR(gw::wrapAngle180(wheel->localEulerAngles().y), t == 0.f ? -90.f : 90.f, 0.5f);
        }
        EXPECT_EQ(v->crash_particles, "FX/crash");
    }
    EXPECT_EQ(log.errors(), 0) << firstError(log);
    std::string warning;
    for (auto& l : log.lines())
        if (l.level == gw::LogLevel::Warning && warning.empty()) warning = l.text;
    EXPECT_TRUE(warning.empty()) << "a missing clip, state or field is logged as a warning: " << warning;
}

// The crash effect is one burst that ends: the Vehicle removes it once its particles have died.
TEST(GeneratedContent, CrashEffectIsABurstThatEnds) {
    REQUIRE_GAME_TYPES();
    gw::Engine engine;
    gw::LogCapture log;
    gw::GameObject* fx = engine.instantiate("FX/crash", gw::Vec3(0, 1, 0), gw::Quat(1, 0, 0, 0));
    ASSERT_NE(fx, nullptr) << firstError(log);
    auto systems = fx->getComponentsInChildren<gw::ParticleSystem>();
    ASSERT_FALSE(systems.empty());
    // Three steps, about 0.1 s, give the burst time to come out; the 120 further down, 4.2 s, must
    // be enough for each system to stop.
    for (int i = 0; i < 3; ++i) engine.step(0.035f);
    int live = 0;
    for (auto* s : systems) {
        EXPECT_FALSE(s->looping) << s->gameObject().name();
        live += s->particleCount();
    }
    EXPECT_GT(live, 10) << "the burst goes off when the effect is made";
    for (int i = 0; i < 120; ++i) engine.step(0.035f);
    for (auto* s : systems) EXPECT_TRUE(s->isStopped()) << s->gameObject().name();
    EXPECT_EQ(log.errors(), 0) << firstError(log);
}

}  // namespace

#include <chrono>
#include <thread>

#include "core/level.h"
#include "core/main_gameplay.h"
#include "platform/engine/prefs.h"
#include "platform/input/input.h"
#include "platform/vehicles/drivetrain.h"
#include "vehicle/player/vehicle_controller.h"

namespace {

// The test drive of mode 0 on map 0, from the keyboard: the engine, horn, blinker, exhaust, air-brake
// hiss and reversing beep of the shipped dumper truck play when the drive calls for them, and nothing
// is logged about missing clips or fields.
TEST(GeneratedContent, TheDumperTruckIsHeardOnADrive) {
    REQUIRE_GAME_TYPES();
    constexpr float kFrame = 0.02f;
    gw::ResourcePath::setContentRoot({});
    // These statics outlive an engine, so what an earlier test in the process left in them must be
    // cleared before the scene is loaded.
    MainGameplay::setup_failed = false;
    MainGameplay::paused = false;
    // Store and settings must be in place before the scene loads, because VehicleController reads
    // driving mode and gearbox in onCreate(). The memory store keeps the run apart from
    // preferences saved on the machine.
    gw::Prefs::install(std::make_unique<gw::MemoryPrefStore>());
    auto& in = gw::InputState::global();
    in.reset();
    Level::multiplayer = 0;
    Level::freeride = 0;
    Level::SetSetDrivingPopup(1);
    // Mode 1 steers by buttons, and gearbox 0 below leaves manual off, so holding the throttle is
    // enough for the controller to engage first gear.
    Level::SetDrivingMode(1);
    Level::SetGear(0);
    for (const char* e : {"GW_MODE", "GW_MAP", "GW_LEVEL", "GW_FREERIDE"}) ::unsetenv(e);
    gw::Engine engine;
    gw::LogCapture log;
    ASSERT_NE(engine.loadScene("Gameplay"), nullptr) << firstError(log);
    // Waits until the drive is running, for at most 3000 frames or 60 s of game time. The short
    // sleep lets real time pass as well, at least 0.9 s over the full count. A failed set-up or a
    // missing controller also ends the loop, and the assertion below tells these from success.
    for (int i = 0; i < 3000 && MainGameplay::Instance() && !MainGameplay::Instance()->go && !MainGameplay::setup_failed; ++i) {
        engine.step(kFrame);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    MainGameplay* mg = MainGameplay::Instance();
    ASSERT_TRUE(mg && mg->go) << firstError(log);
    ASSERT_FALSE(mg->vehicles.empty());
    Vehicle* truck = mg->vehicles[0].get();
    ASSERT_EQ(truck->id, 0);
    VehicleController* vc = truck->vehicleController.get();
    gw::AudioSource* engineSound = truck->soundController->engineSound.get();
    ASSERT_TRUE(vc && engineSound);

    // Which sources were heard, frame by frame.
    std::set<const gw::AudioSource*> heard;
    float topPitch = 0.f;
    // The condition is tested before each frame, so a run can end early or take no frame at all.
    // Without one, the empty std::function tests as false and the full count is run. Input is
    // updated before the step, so that the step works with the keys set by the test.
    auto run = [&](int frames, const std::function<bool()>& done = {}) {
        for (int i = 0; i < frames && !(done && done()); ++i) {
            in.update(kFrame);
            engine.step(kFrame);
            for (auto* s : truck->gameObject().getComponentsInChildren<gw::AudioSource>(true))
                if (s->isPlaying()) heard.insert(s);
            if (engineSound->isPlaying()) topPitch = std::max(topPitch, engineSound->pitch);
        }
    };
    // Press and release get a frame each, so that the game sees the key down and then up again
    // before the next tap.
    auto tap = [&](const char* key) {
        in.setKey(key, true);
        run(1);
        in.setKey(key, false);
        run(1);
    };

    run(150);  // the engine starts by itself and the truck settles
    ASSERT_TRUE(mg->engine_on);
    EXPECT_TRUE(heard.count(truck->start_engine.get())) << "engine start";
    EXPECT_TRUE(engineSound->isPlaying()) << "engine loop";
    EXPECT_NEAR(engineSound->pitch, truck->soundController->idlePitch, 0.15f) << "idles as recorded";

    in.setKey("h", true);
    run(5);
    EXPECT_TRUE(truck->sound_horn->isPlaying());
    in.setKey("h", false);
    run(2);
    EXPECT_FALSE(truck->sound_horn->isPlaying()) << "the horn sounds only while held";

    tap("z");
    // 60 frames are 1.2 s, more than one whole blink cycle, so the sound has to last through the
    // dark part as well.
    run(60);
    EXPECT_TRUE(truck->sound_blink->isPlaying()) << "blinker loops while the signal is set";
    tap("z");
    EXPECT_FALSE(truck->sound_blink->isPlaying());

    in.setKey("w", true);
    // At most 1500 frames, 30 s, to pass 18 on the read-out; the check asks for 15, so a truck
    // that runs out of time just short of 18 still passes.
    run(1500, [&] { return vc->vehicleSpeed > 18.f; });
    EXPECT_GT(vc->vehicleSpeed, 15.f);
    EXPECT_GT(topPitch, truck->soundController->idlePitch + 0.3f) << "the engine note rises with the revs";
    EXPECT_TRUE(truck->smoke_system->isPlaying()) << "exhaust";
    in.setKey("w", false);
    in.setKey("s", true);
    run(1500, [&] { return vc->vehicleSpeed < 0.5f; });
    run(5);
    in.setKey("s", false);
    // One sound of the group is enough, and the record is asked because a hiss may have ended by
    // now.
    bool hissed = false;
    for (auto& s : truck->sounds_air) hissed = hissed || heard.count(s.get());
    EXPECT_TRUE(hissed) << "air-brake hiss after stopping from speed";

    gw::Drivetrain* d = vc->drivetrain();
    // Each try is a tap and 10 more frames for the gearbox to follow before the gear is read
    // again. Four tries, 48 frames in all, must be enough to reach gear 0.
    for (int i = 0; i < 4 && d->gear() != 0; ++i) {
        tap("f");
        run(10);
    }
    ASSERT_EQ(d->gear(), 0) << "reverse";
    run(5);
    EXPECT_TRUE(truck->sound_reverse->isPlaying()) << "reversing beep";
    EXPECT_FALSE(mg->GameFailed);
    // The input state is global, so a key left down would reach the next test.
    in.reset();

    for (auto& l : log.lines())
        if (l.level != gw::LogLevel::Info) ADD_FAILURE() << l.text;
}

}  // namespace
