/*
 * Registers the level record and passes its fields to the visitor under fixed names, after those
 * of the base class. No value is checked here, so code that reads spawn points or destinations
 * must test for short lists and null entries itself.
 */
#include "core/map_level.h"

GW_REGISTER_COMPONENT(MapLevel);

void MapLevel::visit(gw::FieldVisitor& v) {
    Behaviour::visit(v);
    v("SpawnPoint0", SpawnPoint0);
    v("SpawnPoint1", SpawnPoint1);
    v("DestinationPoints", DestinationPoints);
    v("hour", hour);
    v("weather", weather);
    v("multiplayer_spawnpoints", multiplayer_spawnpoints);
    v("time_3_stars", time_3_stars);
    v("time_2_stars", time_2_stars);
    v("time_1_stars", time_1_stars);
    v("xp_3_stars", xp_3_stars);
    v("xp_2_stars", xp_2_stars);
    v("xp_1_stars", xp_1_stars);
    v("rocks_to_transport", rocks_to_transport);
    v("logs_to_load", logs_to_load);
    v("garbages_to_collect", garbages_to_collect);
    v("cements_to_transport", cements_to_transport);
    v("cars_to_transport", cars_to_transport);
}
