#pragma once
// The map record on the root object "map" + number of each map scene. Plain data set in the scene.

#include <vector>

#include "platform/engine/game_object.h"

class Map : public gw::Behaviour {
public:
    // The traffic networks: each entry is a loop's container object, which carries the traffic
    // package's Waypoints component; its direct children are the waypoints in order.
    std::vector<gw::Ref<gw::Transform>> waypoints;
    std::vector<gw::Ref<gw::Transform>> bike_waypoints;
    std::vector<gw::Ref<gw::Transform>> humans_waypoints;
    gw::Ref<gw::Transform> top_pause_minimap_pos;
    int top_pause_cam_size = 1100;
    bool isHighway = false;
    gw::Ref<gw::Transform> free_ride_spawn;
    gw::Ref<gw::Transform> free_ride_spawn2;
    // The map's variants; a single-player drive switches on the one the level button chose.
    std::vector<gw::Ref<gw::GameObject>> mapIndex;

    void visit(gw::FieldVisitor& v) override;
};
