/*
 * Maps each saved value to a key in the preference store: getters read with a default, setters
 * write straight through, and nothing is cached here. Macros generate the plain pairs, while
 * values kept per id, or per mode and level, append their numbers to a prefix. A getter and its
 * setter have to build the same key, and changing a key or a default changes what existing saves
 * read as. Nothing is range-checked, so callers must cope with odd stored numbers, as
 * MainGameplay::DeviceRange does.
 */
#include "core/level.h"

#include "platform/engine/prefs.h"

GW_REGISTER_COMPONENT(Level);

namespace {

// Asks gw::Prefs on each call instead of keeping a reference, which a later install could leave
// pointing at the old store.
gw::PrefStore& prefs() { return gw::Prefs::store(); }

// Prefix and decimal number, no separator; a negative number keeps its minus sign.
std::string key(const char* prefix, int n) { return prefix + std::to_string(n); }
// Mode and level are appended one after the other, undelimited, as stored files have them.
std::string key(const char* prefix, int mode, int level) {
    // Mode 2, level 7 under "levelstars" gives "levelstars27". Adding a separator would orphan the
    // values already stored.
    return prefix + std::to_string(mode) + std::to_string(level);
}

// A vector is three separate float keys: "vehicle_pos" reads vehicle_pos_x, vehicle_pos_y and
// vehicle_pos_z. Each missing component falls back to 0 on its own, so a caller cannot tell an
// unsaved position from one saved at the origin.
gw::Vec3 getVec3(const char* prefix) {
    const std::string p(prefix);
    return {prefs().getFloat(p + "_x", 0.f), prefs().getFloat(p + "_y", 0.f), prefs().getFloat(p + "_z", 0.f)};
}

// The suffixes must match those in getVec3, or a saved vector would read back as zeros.
void setVec3(const char* prefix, float x, float y, float z) {
    const std::string p(prefix);
    prefs().setFloat(p + "_x", x);
    prefs().setFloat(p + "_y", y);
    prefs().setFloat(p + "_z", z);
}

}  // namespace

// Name is pasted into the method names exactly as given, so SetDrivingPopup yields
// GetSetDrivingPopup and SetSetDrivingPopup. Key is independent of it: TotalXP is stored under
// "xppoints", so a method can be renamed without touching saves. Def goes to the read only, and
// each use needs matching declarations in the class.
#define GW_INT_KEY(Name, Key, Def)                              \
    int Level::Get##Name() { return prefs().getInt(Key, Def); } \
    void Level::Set##Name(int v) { prefs().setInt(Key, v); }
#define GW_FLOAT_KEY(Name, Key, Def)                                \
    float Level::Get##Name() { return prefs().getFloat(Key, Def); } \
    void Level::Set##Name(float v) { prefs().setFloat(Key, v); }
#define GW_STRING_KEY(Name, Key, Def)                                      \
    std::string Level::Get##Name() { return prefs().getString(Key, Def); } \
    void Level::Set##Name(const std::string& v) { prefs().setString(Key, v); }
// The id follows the prefix directly, so VehiclePaint for id 3 is stored as "vehiclepaint3". One
// default serves all ids.
#define GW_INT_ID_KEY(Name, Prefix, Def)                                    \
    int Level::Get##Name(int id) { return prefs().getInt(key(Prefix, id), Def); } \
    void Level::Set##Name(int id, int v) { prefs().setInt(key(Prefix, id), v); }

// Progress and settings.
GW_INT_KEY(GameMode, "gamemode", 0)
GW_INT_KEY(Gold, "gold", 0)
GW_INT_KEY(TotalXP, "xppoints", 0)
GW_INT_KEY(Level, "level", 1)
GW_INT_KEY(TotalTime, "totaltime", 0)
GW_FLOAT_KEY(TotalDistance, "totaldistance", 0.f)
GW_INT_KEY(PlayTimes, "playtimes", 0)
GW_INT_KEY(FirstTime, "firsttime", 0)
GW_INT_KEY(GameRated, "gamerated", 0)
GW_INT_KEY(SetDrivingPopup, "drivingpopup", 0)
GW_INT_KEY(DrivingMode, "drivingmode", 0)
GW_INT_KEY(Gear, "gear", 0)
GW_INT_KEY(Speed, "speed", 0)
GW_INT_KEY(MetricsManual, "metricsmanual", 0)
GW_INT_KEY(SliderPedals, "sliderpedals", 0)
GW_FLOAT_KEY(Sensitivity, "sensitivity", 0.25f)
GW_INT_KEY(DeviceRange, "devicerange", 0)
GW_INT_KEY(DeviceRangeManual, "devicerangemanual", 0)
GW_INT_KEY(FbShareUnlockVehicle, "sharefbunlockvehicle", 0)
GW_INT_KEY(FbInvited, "fbinvited", 0)
GW_INT_KEY(FbLiked, "fblike", 0)
GW_INT_KEY(YoutubeSubscribed, "youtubesubscribed", 0)
GW_INT_KEY(GoogleFollowed, "googlefollowed", 0)
GW_INT_KEY(InstaFollowed, "instafollow", 0)
GW_INT_KEY(LastTimeRewardedVideo, "lastrewarded", 0)

int Level::GetLevelInfo(int mode, int level) { return prefs().getInt(key("levelinfo", mode, level), 0); }
// Mode comes first, as in the getter; swapped arguments would put mode 1, level 2 under
// "levelinfo21" instead of "levelinfo12".
void Level::SetLevelInfo(int mode, int level, int v) { prefs().setInt(key("levelinfo", mode, level), v); }
int Level::GetLevelStars(int mode, int level) { return prefs().getInt(key("levelstars", mode, level), 0); }
void Level::SetLevelStars(int mode, int level, int v) { prefs().setInt(key("levelstars", mode, level), v); }
int Level::GetPurchasedMode(int mode) { return prefs().getInt(key("purchasedmode", mode), 0); }
void Level::SetPurchasedMode(int mode, int v) { prefs().setInt(key("purchasedmode", mode), v); }

// Keys of the format that the game keeps but does not use.
GW_INT_KEY(Weather, "gameweather", 0)
GW_INT_KEY(Tutorial, "tutorial", 0)
GW_INT_KEY(Trailer, "has_trailer", 0)
GW_INT_KEY(SavedOnce, "savedonce", 0)
GW_INT_KEY(Fatigue, "fatigue_seconds", 0)
GW_INT_KEY(TrailerDamage, "trailer_damage", 0)
GW_INT_KEY(JobCargo, "job_cargo", 0)
GW_INT_KEY(JobDestCity, "job_dest_city", 0)
GW_INT_KEY(JobDestCompany, "job_dest_company", 0)
GW_INT_KEY(JobReward, "job_reward", 0)
GW_INT_KEY(Vehicle, "vehicle", 0)
GW_INT_KEY(Category, "vehcategory", 0)
GW_INT_KEY(TotalRidesComplete, "ridescomplete", 0)
GW_INT_KEY(TotalJobsDone, "totaljobsdone", 0)
GW_INT_KEY(GoogleLogin, "googlelogin", 0)
GW_INT_KEY(FbLogin, "fblogin", 0)
GW_INT_KEY(FbScoreShared, "fbscoreshared", 0)
GW_INT_KEY(FbShared, "fbshared", 0)
GW_INT_KEY(Reached200MPH, "reach200mph", 0)
GW_INT_KEY(FPSTest, "fpstest", 0)
GW_INT_KEY(HideDashboard, "hidedashboard", 1)

GW_INT_ID_KEY(VehicleDamage, "vehicle_damage", 0)
GW_INT_ID_KEY(VehiclePaint, "vehiclepaint", 0)
GW_INT_ID_KEY(VehicleWheelsF, "vehiclewheelsf", 0)
GW_INT_ID_KEY(VehicleWheelsR, "vehiclewheelsr", 0)
GW_INT_ID_KEY(VehicleAntenna, "vehicleantenna", -1)
GW_INT_ID_KEY(VehicleBeacon, "vehiclebeacon", -1)
GW_INT_ID_KEY(VehicleExhaust, "vehicleexhaust", -1)
GW_INT_ID_KEY(VehicleBullbar, "vehiclebullbar", -1)
GW_INT_ID_KEY(VehicleFramecover, "vehicleframecover", -1)
GW_INT_ID_KEY(VehicleGrillLeds, "vehiclegrillleds", -1)
GW_INT_ID_KEY(VehicleTopBar, "vehicletopbar", -1)
GW_INT_ID_KEY(MPPlayerVeh, "mpplayerveh", 0)

std::string Level::GetVehicleNameplate(int id) { return prefs().getString(key("vehiclenameplate", id), ""); }
void Level::SetVehicleNameplate(int id, const std::string& v) { prefs().setString(key("vehiclenameplate", id), v); }

GW_FLOAT_KEY(GameTime, "gametime", 12.f)
GW_FLOAT_KEY(JobDistance, "job_distance", 0.f)
float Level::GetFuel(int id) { return prefs().getFloat(key("fuel_left_", id), -1.f); }
// The prefix brings its own underscore, so id 4 is stored as "fuel_left_4". The getter's default
// of -1 sets an id never written apart from one saved at 0, which holds only while negative
// amounts are not stored.
void Level::SetFuel(int id, float v) { prefs().setFloat(key("fuel_left_", id), v); }

// These vectors carry no id, so there is one slot for the vehicle and one for the trailer, and
// each save overwrites the last. Position and rotation are written by separate calls, so saving a
// full pose takes both.
gw::Vec3 Level::GetVehiclePos() { return getVec3("vehicle_pos"); }
void Level::SetVehiclePos(float x, float y, float z) { setVec3("vehicle_pos", x, y, z); }
gw::Vec3 Level::GetVehicleRot() { return getVec3("vehicle_rot"); }
void Level::SetVehicleRot(float x, float y, float z) { setVec3("vehicle_rot", x, y, z); }
gw::Vec3 Level::GetTrailerPos() { return getVec3("trailer_pos"); }
void Level::SetTrailerPos(float x, float y, float z) { setVec3("trailer_pos", x, y, z); }
gw::Vec3 Level::GetTrailerRot() { return getVec3("trailer_rot"); }
void Level::SetTrailerRot(float x, float y, float z) { setVec3("trailer_rot", x, y, z); }

// This key has no id and is separate from the "vehiclenameplate" keys, so setting one leaves the
// other unchanged.
GW_STRING_KEY(LicensePlateText, "licenseplatetxt", "PLAYER")
GW_STRING_KEY(FBUserID, "fbuserid", "")
GW_STRING_KEY(FBName, "fbname", "")
GW_STRING_KEY(FBEmail, "fbemail", "")
