#pragma once
// The game's settings and progress over the preference store, and the static fields that carry the
// menu's choice into a drive.
//
// The preference keys, their types and defaults are the saved-data format: renaming a key or changing
// a default changes what existing players find. A read passes the default and never stores anything.
// Composed keys are the prefix followed directly by the decimal number(s), with no separator; mode and
// level are therefore not delimited ("levelinfo" + 1 + 10 and "levelinfo" + 11 + 0 are one key), which
// stored files rely on.

#include <string>

#include "core/map_level.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"

class Level : public gw::Behaviour {
public:
    // ---- hand-over fields (process lifetime, never stored), in declaration order
    inline static int freeride = 0;
    inline static int map = 0;
    inline static int map_level = 0;
    inline static int vehicle = 0;
    inline static int loadGame = 0;
    inline static int garage = 0;
    inline static int multiplayer = 0;
    inline static int showads = 0;
    inline static int profilepic_loaded = 0;
    inline static int mp_spawnpos = 0;
    inline static MapLevel::WeatherType freeride_weather = MapLevel::WeatherType::Sunny;
    inline static MapLevel::WeatherType multiplayer_weather = MapLevel::WeatherType::Sunny;
    inline static int freeride_day_night_time = 12;
    inline static int multiplayer_day_night_time = 12;
    inline static int host = 0;
    inline static int from_city = 0;
    inline static int dest_city = 0;
    inline static int cargo_id = 0;
    inline static int reward = 0;

    // ---- progress and settings
    static int GetGameMode();
    static void SetGameMode(int v);
    static int GetGold();
    static void SetGold(int v);
    static int GetTotalXP();
    static void SetTotalXP(int v);
    static int GetLevel();  // default 1
    static void SetLevel(int v);
    static int GetLevelInfo(int mode, int level);  // 0 locked, 1 unlocked, 2 completed
    static void SetLevelInfo(int mode, int level, int v);
    static int GetLevelStars(int mode, int level);
    static void SetLevelStars(int mode, int level, int v);
    static int GetPurchasedMode(int mode);
    static void SetPurchasedMode(int mode, int v);
    static int GetTotalTime();
    static void SetTotalTime(int v);
    static float GetTotalDistance();
    static void SetTotalDistance(float v);
    static int GetPlayTimes();
    static void SetPlayTimes(int v);
    static int GetFirstTime();
    static void SetFirstTime(int v);
    static int GetGameRated();
    static void SetGameRated(int v);
    static int GetSetDrivingPopup();
    static void SetSetDrivingPopup(int v);
    static int GetDrivingMode();
    static void SetDrivingMode(int v);
    static int GetGear();
    static void SetGear(int v);
    static int GetSpeed();
    static void SetSpeed(int v);
    static int GetMetricsManual();
    static void SetMetricsManual(int v);
    static int GetSliderPedals();
    static void SetSliderPedals(int v);
    static float GetSensitivity();  // default 0.25
    static void SetSensitivity(float v);
    static int GetDeviceRange();
    static void SetDeviceRange(int v);
    static int GetDeviceRangeManual();
    static void SetDeviceRangeManual(int v);
    static int GetFbShareUnlockVehicle();
    static void SetFbShareUnlockVehicle(int v);
    static int GetFbInvited();
    static void SetFbInvited(int v);
    static int GetFbLiked();
    static void SetFbLiked(int v);
    static int GetYoutubeSubscribed();
    static void SetYoutubeSubscribed(int v);
    static int GetGoogleFollowed();
    static void SetGoogleFollowed(int v);
    static int GetInstaFollowed();
    static void SetInstaFollowed(int v);
    static int GetLastTimeRewardedVideo();
    static void SetLastTimeRewardedVideo(int v);

    // ---- keys kept in the format that the game does not use
    static int GetWeather();
    static void SetWeather(int v);
    static int GetTutorial();
    static void SetTutorial(int v);
    static int GetTrailer();
    static void SetTrailer(int v);
    static int GetSavedOnce();
    static void SetSavedOnce(int v);
    static int GetFatigue();
    static void SetFatigue(int v);
    static int GetTrailerDamage();
    static void SetTrailerDamage(int v);
    static int GetJobCargo();
    static void SetJobCargo(int v);
    static int GetJobDestCity();
    static void SetJobDestCity(int v);
    static int GetJobDestCompany();
    static void SetJobDestCompany(int v);
    static int GetJobReward();
    static void SetJobReward(int v);
    static int GetVehicle();
    static void SetVehicle(int v);
    static int GetCategory();
    static void SetCategory(int v);
    static int GetTotalRidesComplete();
    static void SetTotalRidesComplete(int v);
    static int GetTotalJobsDone();
    static void SetTotalJobsDone(int v);
    static int GetGoogleLogin();
    static void SetGoogleLogin(int v);
    static int GetFbLogin();
    static void SetFbLogin(int v);
    static int GetFbScoreShared();
    static void SetFbScoreShared(int v);
    static int GetFbShared();
    static void SetFbShared(int v);
    static int GetReached200MPH();
    static void SetReached200MPH(int v);
    static int GetFPSTest();
    static void SetFPSTest(int v);
    static int GetHideDashboard();  // default 1
    static void SetHideDashboard(int v);

    // Per vehicle id (default 0).
    static int GetVehicleDamage(int id);
    static void SetVehicleDamage(int id, int v);
    static int GetVehiclePaint(int id);
    static void SetVehiclePaint(int id, int v);
    static int GetVehicleWheelsF(int id);
    static void SetVehicleWheelsF(int id, int v);
    static int GetVehicleWheelsR(int id);
    static void SetVehicleWheelsR(int id, int v);
    // Per vehicle id, default -1 (nothing fitted).
    static int GetVehicleAntenna(int id);
    static void SetVehicleAntenna(int id, int v);
    static int GetVehicleBeacon(int id);
    static void SetVehicleBeacon(int id, int v);
    static int GetVehicleExhaust(int id);
    static void SetVehicleExhaust(int id, int v);
    static int GetVehicleBullbar(int id);
    static void SetVehicleBullbar(int id, int v);
    static int GetVehicleFramecover(int id);
    static void SetVehicleFramecover(int id, int v);
    static int GetVehicleGrillLeds(int id);
    static void SetVehicleGrillLeds(int id, int v);
    static int GetVehicleTopBar(int id);
    static void SetVehicleTopBar(int id, int v);
    // Per multiplayer slot (default 0).
    static int GetMPPlayerVeh(int slot);
    static void SetMPPlayerVeh(int slot, int v);
    // Per vehicle id, default empty.
    static std::string GetVehicleNameplate(int id);
    static void SetVehicleNameplate(int id, const std::string& v);

    static float GetGameTime();  // default 12
    static void SetGameTime(float v);
    static float GetJobDistance();
    static void SetJobDistance(float v);
    static float GetFuel(int id);  // default -1
    static void SetFuel(int id, float v);

    // Three float keys (_x, _y, _z), each default 0, written in the order x, y, z.
    static gw::Vec3 GetVehiclePos();
    static void SetVehiclePos(float x, float y, float z);
    static gw::Vec3 GetVehicleRot();
    static void SetVehicleRot(float x, float y, float z);
    static gw::Vec3 GetTrailerPos();
    static void SetTrailerPos(float x, float y, float z);
    static gw::Vec3 GetTrailerRot();
    static void SetTrailerRot(float x, float y, float z);

    static std::string GetLicensePlateText();  // default "PLAYER"
    static void SetLicensePlateText(const std::string& v);
    static std::string GetFBUserID();
    static void SetFBUserID(const std::string& v);
    static std::string GetFBName();
    static void SetFBName(const std::string& v);
    static std::string GetFBEmail();
    static void SetFBEmail(const std::string& v);
};
