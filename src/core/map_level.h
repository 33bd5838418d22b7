#pragma once
// The level record on the root object of each level scene ("level" + index, or "level_mp").
// Plain data set in the scene; the drive controller reads it and nothing writes it at run time.

#include <cstdint>
#include <vector>

#include "platform/engine/game_object.h"

class MapLevel : public gw::Behaviour {
public:
    // Stored as a 32-bit value; nothing reads it, but Level's unused weather fields carry this type.
    enum class WeatherType : int32_t { Sunny = 0, Foggy = 1, Rainy = 2, Snowy = 3 };

    gw::Ref<gw::Transform> SpawnPoint0;
    gw::Ref<gw::Transform> SpawnPoint1;
    std::vector<gw::Ref<gw::Transform>> DestinationPoints;
    float hour = 12.f;
    WeatherType weather = WeatherType::Sunny;
    std::vector<gw::Ref<gw::Transform>> multiplayer_spawnpoints;
    int time_3_stars = 600;
    int time_2_stars = 900;
    int time_1_stars = 1200;
    int xp_3_stars = 2500;
    int xp_2_stars = 1500;
    int xp_1_stars = 750;
    int rocks_to_transport = 3;  // also the snow patches of the snow-plough mode
    int logs_to_load = 5;        // also the pallets of the forklift and crane modes
    int garbages_to_collect = 3;
    int cements_to_transport = 1;
    int cars_to_transport = 1;

    void visit(gw::FieldVisitor& v) override;
};
