/*
 * Registers the Map component and names its fields for the visitor, base-class fields first. The
 * key strings are the names that the scene data uses.
 */
#include "core/map.h"

GW_REGISTER_COMPONENT(Map);

void Map::visit(gw::FieldVisitor& v) {
    Behaviour::visit(v);
    v("waypoints", waypoints);
    v("bike_waypoints", bike_waypoints);
    v("humans_waypoints", humans_waypoints);
    v("top_pause_minimap_pos", top_pause_minimap_pos);
    v("top_pause_cam_size", top_pause_cam_size);
    v("isHighway", isHighway);
    v("free_ride_spawn", free_ride_spawn);
    v("free_ride_spawn2", free_ride_spawn2);
    v("mapIndex", mapIndex);
}
