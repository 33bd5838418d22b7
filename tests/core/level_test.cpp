/*
 * Pins down how Level maps its accessors to stored preference keys, and how MapLevel, Map and
 * MapsLevels supply level data. A table of KeyCase entries drives one loop that checks default,
 * key, type and read-back for each accessor pair against an in-memory store. Level also has static
 * hand-over fields that live in the process rather than in the store, so they are tested apart
 * from the fixture. The record tests load small JSON scenes and read the components that the
 * engine builds from them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "core/level.h"
#include "core/map.h"
#include "core/map_level.h"
#include "core/maps_levels.h"
#include "platform/engine/engine.h"
#include "platform/engine/prefs.h"

namespace {

class LevelTest : public ::testing::Test {
protected:
    // The preference store is global, so each test gets a new empty one; otherwise keys written by
    // one test would break the size checks of the next.
    void SetUp() override { gw::Prefs::install(std::make_unique<gw::MemoryPrefStore>()); }
    // Looked up on each call because a test may install another store midway, and a kept reference
    // would still point to the replaced one.
    gw::PrefStore& store() { return gw::Prefs::store(); }
};

using Value = std::variant<int, float, std::string>;
// One accessor pair in a form the table loop can handle without knowing its value type. Value
// carries the type along, so int, float and string keys share the same checks.
struct KeyCase {
    const char* key;  // the stored key the accessor pair uses
    Value fresh;      // what a fresh install reads
    std::function<Value()> get;
    std::function<void(const Value&)> set;
};

// F and G are deduced separately, so a plain Level function and a lambda that fixes an index or a
// mode both fit.
template <class F, class G>
KeyCase intKey(const char* k, int def, F get, G set) {
    // std::get throws std::bad_variant_access if the value holds another type, so whatever is
    // passed to set must keep the type of the default.
    return {k, def, [get] { return Value(get()); }, [set](const Value& v) { set(std::get<int>(v)); }};
}
template <class F, class G>
KeyCase floatKey(const char* k, float def, F get, G set) {
    return {k, def, [get] { return Value(get()); }, [set](const Value& v) { set(std::get<float>(v)); }};
}
template <class F, class G>
KeyCase stringKey(const char* k, const char* def, F get, G set) {
    // The setter receives a std::string, while the default arrives as a C string and is converted
    // once here.
    return {k, std::string(def), [get] { return Value(get()); },
            [set](const Value& v) { set(std::get<std::string>(v)); }};
}

// Lists accessor pairs with the literal key and the default that a fresh store must give. A new
// accessor needs a line here to be covered, and changing a key string in Level would leave values
// already saved under the old key unread.
std::vector<KeyCase> allKeys() {
    using L = Level;
    // Keys with an index are checked for fixed sample arguments: GetLevelInfo(3, 7) reads
    // "levelinfo37" and GetLevelInfo(-2, -5) reads "levelinfo-2-5", so negative numbers keep their
    // sign. Defaults are not all zero: the level starts at 1, several vehicle parts and the fuel
    // at -1, and the game time at 12.
    return {
        intKey("gamemode", 0, L::GetGameMode, L::SetGameMode),
        intKey("gold", 0, L::GetGold, L::SetGold),
        intKey("xppoints", 0, L::GetTotalXP, L::SetTotalXP),
        intKey("level", 1, L::GetLevel, L::SetLevel),
        intKey("levelinfo37", 0, [] { return L::GetLevelInfo(3, 7); }, [](int v) { L::SetLevelInfo(3, 7, v); }),
        intKey("levelinfo-2-5", 0, [] { return L::GetLevelInfo(-2, -5); }, [](int v) { L::SetLevelInfo(-2, -5, v); }),
        intKey("levelstars80", 0, [] { return L::GetLevelStars(8, 0); }, [](int v) { L::SetLevelStars(8, 0, v); }),
        intKey("levelstars1-1", 0, [] { return L::GetLevelStars(1, -1); }, [](int v) { L::SetLevelStars(1, -1, v); }),
        intKey("purchasedmode4", 0, [] { return L::GetPurchasedMode(4); }, [](int v) { L::SetPurchasedMode(4, v); }),
        intKey("purchasedmode-3", 0, [] { return L::GetPurchasedMode(-3); }, [](int v) { L::SetPurchasedMode(-3, v); }),
        intKey("totaltime", 0, L::GetTotalTime, L::SetTotalTime),
        floatKey("totaldistance", 0.f, L::GetTotalDistance, L::SetTotalDistance),
        intKey("playtimes", 0, L::GetPlayTimes, L::SetPlayTimes),
        intKey("firsttime", 0, L::GetFirstTime, L::SetFirstTime),
        intKey("gamerated", 0, L::GetGameRated, L::SetGameRated),
        intKey("drivingpopup", 0, L::GetSetDrivingPopup, L::SetSetDrivingPopup),
        intKey("drivingmode", 0, L::GetDrivingMode, L::SetDrivingMode),
        intKey("gear", 0, L::GetGear, L::SetGear),
        intKey("speed", 0, L::GetSpeed, L::SetSpeed),
        intKey("metricsmanual", 0, L::GetMetricsManual, L::SetMetricsManual),
        intKey("sliderpedals", 0, L::GetSliderPedals, L::SetSliderPedals),
        floatKey("sensitivity", 0.25f, L::GetSensitivity, L::SetSensitivity),
        intKey("devicerange", 0, L::GetDeviceRange, L::SetDeviceRange),
        intKey("devicerangemanual", 0, L::GetDeviceRangeManual, L::SetDeviceRangeManual),
        intKey("sharefbunlockvehicle", 0, L::GetFbShareUnlockVehicle, L::SetFbShareUnlockVehicle),
        intKey("fbinvited", 0, L::GetFbInvited, L::SetFbInvited),
        intKey("fblike", 0, L::GetFbLiked, L::SetFbLiked),
        intKey("youtubesubscribed", 0, L::GetYoutubeSubscribed, L::SetYoutubeSubscribed),
        intKey("googlefollowed", 0, L::GetGoogleFollowed, L::SetGoogleFollowed),
        intKey("instafollow", 0, L::GetInstaFollowed, L::SetInstaFollowed),
        intKey("lastrewarded", 0, L::GetLastTimeRewardedVideo, L::SetLastTimeRewardedVideo),
        intKey("gameweather", 0, L::GetWeather, L::SetWeather),
        intKey("tutorial", 0, L::GetTutorial, L::SetTutorial),
        intKey("has_trailer", 0, L::GetTrailer, L::SetTrailer),
        intKey("savedonce", 0, L::GetSavedOnce, L::SetSavedOnce),
        intKey("fatigue_seconds", 0, L::GetFatigue, L::SetFatigue),
        intKey("trailer_damage", 0, L::GetTrailerDamage, L::SetTrailerDamage),
        intKey("job_cargo", 0, L::GetJobCargo, L::SetJobCargo),
        intKey("job_dest_city", 0, L::GetJobDestCity, L::SetJobDestCity),
        intKey("job_dest_company", 0, L::GetJobDestCompany, L::SetJobDestCompany),
        intKey("job_reward", 0, L::GetJobReward, L::SetJobReward),
        intKey("vehicle", 0, L::GetVehicle, L::SetVehicle),
        intKey("vehcategory", 0, L::GetCategory, L::SetCategory),
        intKey("ridescomplete", 0, L::GetTotalRidesComplete, L::SetTotalRidesComplete),
        intKey("totaljobsdone", 0, L::GetTotalJobsDone, L::SetTotalJobsDone),
        intKey("googlelogin", 0, L::GetGoogleLogin, L::SetGoogleLogin),
        intKey("fblogin", 0, L::GetFbLogin, L::SetFbLogin),
        intKey("fbscoreshared", 0, L::GetFbScoreShared, L::SetFbScoreShared),
        intKey("fbshared", 0, L::GetFbShared, L::SetFbShared),
        intKey("reach200mph", 0, L::GetReached200MPH, L::SetReached200MPH),
        intKey("fpstest", 0, L::GetFPSTest, L::SetFPSTest),
        intKey("hidedashboard", 1, L::GetHideDashboard, L::SetHideDashboard),
        intKey("vehicle_damage3", 0, [] { return L::GetVehicleDamage(3); }, [](int v) { L::SetVehicleDamage(3, v); }),
        intKey("vehiclepaint11", 0, [] { return L::GetVehiclePaint(11); }, [](int v) { L::SetVehiclePaint(11, v); }),
        intKey("vehiclewheelsf0", 0, [] { return L::GetVehicleWheelsF(0); }, [](int v) { L::SetVehicleWheelsF(0, v); }),
        intKey("vehiclewheelsr2", 0, [] { return L::GetVehicleWheelsR(2); }, [](int v) { L::SetVehicleWheelsR(2, v); }),
        intKey("vehicleantenna1", -1, [] { return L::GetVehicleAntenna(1); }, [](int v) { L::SetVehicleAntenna(1, v); }),
        intKey("vehiclebeacon1", -1, [] { return L::GetVehicleBeacon(1); }, [](int v) { L::SetVehicleBeacon(1, v); }),
        intKey("vehicleexhaust1", -1, [] { return L::GetVehicleExhaust(1); }, [](int v) { L::SetVehicleExhaust(1, v); }),
        intKey("vehiclebullbar1", -1, [] { return L::GetVehicleBullbar(1); }, [](int v) { L::SetVehicleBullbar(1, v); }),
        intKey("vehicleframecover1", -1, [] { return L::GetVehicleFramecover(1); },
               [](int v) { L::SetVehicleFramecover(1, v); }),
        intKey("vehiclegrillleds1", -1, [] { return L::GetVehicleGrillLeds(1); },
               [](int v) { L::SetVehicleGrillLeds(1, v); }),
        intKey("vehicletopbar-4", -1, [] { return L::GetVehicleTopBar(-4); }, [](int v) { L::SetVehicleTopBar(-4, v); }),
        intKey("mpplayerveh2", 0, [] { return L::GetMPPlayerVeh(2); }, [](int v) { L::SetMPPlayerVeh(2, v); }),
        stringKey("vehiclenameplate5", "", [] { return L::GetVehicleNameplate(5); },
                  [](const std::string& v) { L::SetVehicleNameplate(5, v); }),
        floatKey("gametime", 12.f, L::GetGameTime, L::SetGameTime),
        floatKey("job_distance", 0.f, L::GetJobDistance, L::SetJobDistance),
        floatKey("fuel_left_7", -1.f, [] { return L::GetFuel(7); }, [](float v) { L::SetFuel(7, v); }),
        floatKey("fuel_left_-1", -1.f, [] { return L::GetFuel(-1); }, [](float v) { L::SetFuel(-1, v); }),
        stringKey("licenseplatetxt", "PLAYER", L::GetLicensePlateText, L::SetLicensePlateText),
        stringKey("fbuserid", "", L::GetFBUserID, L::SetFBUserID),
        stringKey("fbname", "", L::GetFBName, L::SetFBName),
        stringKey("fbemail", "", L::GetFBEmail, L::SetFBEmail),
    };
}

// Gives a value that differs from the default but keeps its type, as the setters need: 0 becomes
// 17, -1 becomes 16, 0.25 becomes 2.75 and "PLAYER" becomes "PLAYERx". The float results used here
// are exact in binary, so the loop can compare them with plain equality.
Value changed(const Value& v) {
    if (auto* i = std::get_if<int>(&v)) return *i + 17;
    if (auto* f = std::get_if<float>(&v)) return *f + 2.5f;
    return std::get<std::string>(v) + "x";
}

// Used only for failure messages; the quotes keep an empty string visible.
std::string show(const Value& v) {
    if (auto* i = std::get_if<int>(&v)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&v)) return std::to_string(*f);
    return "\"" + std::get<std::string>(v) + "\"";
}

TEST_F(LevelTest, FreshInstallDefaultsAndComposedKeys) {
    for (const KeyCase& c : allKeys()) {
        SCOPED_TRACE(c.key);
        // Fresh read gives the default and leaves the store untouched.
        EXPECT_EQ(c.get(), c.fresh) << show(c.get());
        // Getters must not save the default they return. A stored default would look like a choice
        // the player made.
        EXPECT_TRUE(store().values().empty()) << "a read stored something";
        // A write goes to exactly the documented key with its documented type, and reads back.
        const Value v = changed(c.fresh);
        // The new value may lie well outside normal use, such as a sensitivity of 2.75, so this
        // also shows that the setters do not clamp these values.
        c.set(v);
        EXPECT_EQ(c.get(), v);
        // Exactly one entry means the setter wrote no second key. The ASSERT lines stop the test
        // here, because the at() below throws if the key is absent.
        ASSERT_EQ(store().values().size(), 1u);
        ASSERT_TRUE(store().hasKey(c.key));
        // Variants compare the held type before the value, so a number saved as float where int is
        // expected fails even if the amounts match.
        EXPECT_EQ(store().values().at(c.key), v);
        // The next case expects an empty store on its first read and a single entry after its
        // write.
        store().deleteAll();
    }
}

TEST_F(LevelTest, ModeAndLevelAreNotDelimited) {
    // Stored files depend on this alias: mode 1 level 10 and mode 11 level 0 are one key.
    Level::SetLevelInfo(1, 10, 2);
    EXPECT_EQ(Level::GetLevelInfo(11, 0), 2);
    EXPECT_TRUE(store().hasKey("levelinfo110"));
    // The stars share the same joining rule under their own prefix, here "levelstars110", written
    // as (11, 0) and read as (1, 10).
    Level::SetLevelStars(11, 0, 3);
    EXPECT_EQ(Level::GetLevelStars(1, 10), 3);
    // Of the two writes, one made an info key and the other a stars key; the reads through the
    // aliases added nothing.
    EXPECT_EQ(store().values().size(), 2u);
}

TEST_F(LevelTest, ThreeVectorsRoundTripThroughTheirOwnKeys) {
    // The setters take three floats while the getters return one Vec3, so these pairs do not fit
    // KeyCase and get a table of their own.
    struct Case {
        const char* prefix;
        std::function<void(float, float, float)> set;
        std::function<gw::Vec3()> get;
    };
    const Case cases[] = {
        {"vehicle_pos", Level::SetVehiclePos, Level::GetVehiclePos},
        {"vehicle_rot", Level::SetVehicleRot, Level::GetVehicleRot},
        {"trailer_pos", Level::SetTrailerPos, Level::GetTrailerPos},
        {"trailer_rot", Level::SetTrailerRot, Level::GetTrailerRot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        // The previous case leaves its _x and _z entries behind, which would spoil the zero read
        // and the count of three.
        store().deleteAll();
        EXPECT_EQ(c.get(), gw::Vec3(0, 0, 0));
        c.set(1.f, 2.f, 3.f);
        EXPECT_EQ(c.get(), gw::Vec3(1, 2, 3));
        const std::string p = c.prefix;
        // Three entries and no more: the vector is stored as separate floats, not as one combined
        // value.
        ASSERT_EQ(store().values().size(), 3u);
        EXPECT_EQ(store().getFloat(p + "_x"), 1.f);
        EXPECT_EQ(store().getFloat(p + "_y"), 2.f);
        EXPECT_EQ(store().getFloat(p + "_z"), 3.f);
        // A partly written vector reads the missing axes as 0.
        store().deleteKey(p + "_y");
        EXPECT_EQ(c.get(), gw::Vec3(1, 0, 3));
    }
}

TEST_F(LevelTest, ValuesPersistThroughTheFileStore) {
    // The process id keeps test programs running at the same time from sharing one directory.
    const auto dir = std::filesystem::temp_directory_path() / ("gw_core_level_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "prefs.json";
    // From here the Level calls go to the file store; this also drops the memory store from SetUp.
    gw::Prefs::install(std::make_unique<gw::FilePrefStore>(file));
    Level::SetLevelStars(3, 7, 2);
    Level::SetSensitivity(0.75f);
    Level::SetLicensePlateText("GW 123");
    gw::Prefs::install(std::make_unique<gw::MemoryPrefStore>());  // the file store saves on its way out
    // A second store object on the same path can know the values only from the file, so the reads
    // below test what was saved rather than what was still in memory.
    gw::Prefs::install(std::make_unique<gw::FilePrefStore>(file));
    EXPECT_EQ(Level::GetLevelStars(3, 7), 2);
    EXPECT_FLOAT_EQ(Level::GetSensitivity(), 0.75f);
    EXPECT_EQ(Level::GetLicensePlateText(), "GW 123");
    // The file store has to go before its directory does, because it saves when replaced and would
    // otherwise write to a path that has been removed.
    gw::Prefs::install(std::make_unique<gw::MemoryPrefStore>());
    std::filesystem::remove_all(dir);
}

TEST(LevelHandOver, FieldsStartAsAFreshProcessHasThem) {
    // Nothing else in this test program writes the hand-over fields.
    EXPECT_EQ(Level::freeride, 0);
    EXPECT_EQ(Level::map, 0);
    EXPECT_EQ(Level::map_level, 0);
    EXPECT_EQ(Level::loadGame, 0);  // the loading scene goes to the menu unless told otherwise
    EXPECT_EQ(Level::multiplayer, 0);
    EXPECT_EQ(Level::host, 0);
    EXPECT_EQ(Level::mp_spawnpos, 0);
    EXPECT_EQ(Level::freeride_weather, MapLevel::WeatherType::Sunny);
    EXPECT_EQ(Level::multiplayer_weather, MapLevel::WeatherType::Sunny);
    EXPECT_EQ(Level::freeride_day_night_time, 12);
    EXPECT_EQ(Level::multiplayer_day_night_time, 12);
}

// The fields are static, so loading a scene in Single mode, which replaces the scene before it,
// must not reset them. That is how one scene passes its choices to the next.
TEST(LevelHandOver, FieldsSurviveASingleSceneLoad) {
    gw::Engine engine;
    // A first scene is loaded so that the second load really replaces something.
    engine.loadSceneFromText("menu", R"({"objects": [{"name": "a"}]})", gw::LoadMode::Single);
    Level::map_level = 4;
    Level::loadGame = 1;
    engine.loadSceneFromText("Gameplay", R"({"objects": [{"name": "b"}]})", gw::LoadMode::Single);
    // One frame runs in the new scene before the check, so a reset during its first update would
    // show up too.
    engine.step(0.02f);
    EXPECT_EQ(Level::map_level, 4);
    EXPECT_EQ(Level::loadGame, 1);
    // Put back to the start values, since FieldsStartAsAFreshProcessHasThem reads the same statics
    // and may run later if the test order is shuffled. The checks above are EXPECT, so this is
    // reached even when they fail.
    Level::map_level = 0;
    Level::loadGame = 0;
}

// ---- records -----------------------------------------------------------------------------------

TEST(Records, AnEmptyLevelRecordGivesTheDefaultJob) {
    gw::Engine engine;
    // The component entry names only its type, so every value checked below comes from MapLevel
    // itself.
    ASSERT_NE(engine.loadSceneFromText("0_level3", R"({"objects": [
        {"name": "level3", "components": [{"type": "MapLevel"}]}]})", gw::LoadMode::Additive), nullptr);
    gw::GameObject* root = engine.find("level3");
    ASSERT_NE(root, nullptr);
    auto* ml = root->getComponent<MapLevel>();
    ASSERT_NE(ml, nullptr);
    EXPECT_EQ(ml->rocks_to_transport, 3);
    EXPECT_EQ(ml->logs_to_load, 5);
    EXPECT_EQ(ml->garbages_to_collect, 3);
    EXPECT_EQ(ml->cements_to_transport, 1);
    EXPECT_EQ(ml->cars_to_transport, 1);
    // The time limits grow as the stars fall, 600, 900, 1200, while the XP shrinks, 2500, 1500,
    // 750. A level that overrides one of them should keep that order.
    EXPECT_EQ(ml->time_3_stars, 600);
    EXPECT_EQ(ml->time_2_stars, 900);
    EXPECT_EQ(ml->time_1_stars, 1200);
    EXPECT_EQ(ml->xp_3_stars, 2500);
    EXPECT_EQ(ml->xp_2_stars, 1500);
    EXPECT_EQ(ml->xp_1_stars, 750);
    EXPECT_FLOAT_EQ(ml->hour, 12.f);
    EXPECT_EQ(ml->weather, MapLevel::WeatherType::Sunny);
    // A reference that the scene does not give stays empty, so code that uses SpawnPoint0 has to
    // test it first.
    EXPECT_FALSE(ml->SpawnPoint0);
    EXPECT_TRUE(ml->DestinationPoints.empty());
}

TEST(Records, SceneValuesAndReferencesLoad) {
    gw::Engine engine;
    // References are written as names of objects below the component's own object, with a slash
    // for deeper ones: "d/a" is the child a of d. The multiplayer list is given in reverse, s1
    // before s0, to show that order is kept.
    ASSERT_NE(engine.loadSceneFromText("3_level7", R"({"objects": [
        {"name": "level7", "components": [{"type": "MapLevel",
            "SpawnPoint0": "s0", "SpawnPoint1": "s1", "DestinationPoints": ["d/a", "d/b"],
            "hour": 18.5, "weather": 3, "multiplayer_spawnpoints": ["s1", "s0"],
            "time_3_stars": 300, "logs_to_load": 8}],
         "children": [{"name": "s0", "position": [1, 2, 3]}, {"name": "s1"},
                      {"name": "d", "children": [{"name": "a"}, {"name": "b"}]}]}]})",
                                       gw::LoadMode::Additive),
              nullptr);
    auto* ml = engine.find("level7")->getComponent<MapLevel>();
    ASSERT_NE(ml, nullptr);
    ASSERT_TRUE(ml->SpawnPoint0);
    // The parent has no position of its own in the scene, so the world position equals the child's
    // [1, 2, 3].
    EXPECT_EQ(ml->SpawnPoint0->position(), gw::Vec3(1, 2, 3));
    ASSERT_EQ(ml->DestinationPoints.size(), 2u);
    EXPECT_EQ(ml->DestinationPoints[1]->gameObject().name(), "b");
    ASSERT_EQ(ml->multiplayer_spawnpoints.size(), 2u);
    EXPECT_EQ(ml->multiplayer_spawnpoints[0], ml->SpawnPoint1);
    EXPECT_FLOAT_EQ(ml->hour, 18.5f);
    // The scene stores the weather as a number, and 3 loads as Snowy. Reordering the enum would
    // change the weather of existing scenes.
    EXPECT_EQ(ml->weather, MapLevel::WeatherType::Snowy);
    EXPECT_EQ(ml->time_3_stars, 300);
    // Setting time_3_stars to 300 leaves its neighbours alone; fields not named keep their
    // defaults one by one.
    EXPECT_EQ(ml->time_2_stars, 900);
    EXPECT_EQ(ml->logs_to_load, 8);
}

TEST(Records, MapRecordDefaultsAndFields) {
    gw::Engine engine;
    // Two maps sit in one scene, one filled and one bare, so a value leaking from the first record
    // into the second would be caught. The v0 and v1 objects are inactive, which must not stop
    // mapIndex from finding them.
    ASSERT_NE(engine.loadSceneFromText("map2", R"({"objects": [
        {"name": "map2", "components": [{"type": "Map", "waypoints": ["loop0", "loop1"],
            "bike_waypoints": ["loop1"], "isHighway": true, "free_ride_spawn": "fr",
            "mapIndex": ["v0", "v1"]}],
         "children": [{"name": "loop0"}, {"name": "loop1"}, {"name": "fr"},
                      {"name": "v0", "active": false}, {"name": "v1", "active": false}]},
        {"name": "map3", "components": [{"type": "Map"}]}]})",
                                       gw::LoadMode::Additive),
              nullptr);
    auto* m = engine.find("map2")->getComponent<Map>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->waypoints.size(), 2u);
    EXPECT_EQ(m->bike_waypoints.size(), 1u);
    EXPECT_TRUE(m->isHighway);
    EXPECT_TRUE(m->free_ride_spawn);
    // Only free_ride_spawn is given, so the second spawn stays empty instead of copying the first.
    EXPECT_FALSE(m->free_ride_spawn2);
    ASSERT_EQ(m->mapIndex.size(), 2u);
    EXPECT_EQ(m->mapIndex[1]->name(), "v1");
    EXPECT_EQ(m->top_pause_cam_size, 1100);

    auto* plain = engine.find("map3")->getComponent<Map>();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->top_pause_cam_size, 1100);
    EXPECT_FALSE(plain->isHighway);
    EXPECT_TRUE(plain->waypoints.empty());
}

TEST(Records, EveryCareerLevelIsOnMapZero) {
    // The ranges start at -1 on purpose: negative modes and levels must also give map 0 rather
    // than fail.
    for (int mode = -1; mode <= 9; ++mode)
        for (int lvl = -1; lvl <= 10; ++lvl) EXPECT_EQ(MapsLevels::GetMap(mode, lvl), 0) << mode << " " << lvl;
    EXPECT_EQ(MapsLevels::GetMap(8, 9), 0);
}

}  // namespace
