#pragma once
// A car spawner on one waypoint loop of the map. Go stores the drive's arguments; spawning, the
// periodic passes and despawning from the pool "Traffic" come with the traffic work.

#include <vector>

#include "platform/engine/game_object.h"

class MainGameplay;

class AI_Traffic : public gw::Behaviour {
public:
    gw::Ref<MainGameplay> main;
    gw::Ref<gw::GameObject> waypointContainer;
    gw::Ref<gw::GameObject> truck;  // the player's current vehicle; distances are measured from it
    std::vector<gw::Ref<gw::Transform>> waypoints;
    int totalCars = 0;
    int maxCars = 2;
    float minimumDistance = 200.f;
    float maximumDistance = 350.f;
    bool closedTrack = true;
    bool highway = false;
    bool main_menu = false;
    bool headlights_on = false;
    float last_update = 0.f;
    bool allow_trucks = false;
    bool started = false;  // Go has run

    void Go(MainGameplay* m_main, gw::GameObject* m_waypointContainer, gw::GameObject* m_truck, float minDist,
            float maxDist, bool closed, bool hw, int mcars, bool mm, bool lights_on);
    // Measures from another vehicle (after a vehicle switch).
    void ChangeTarget(gw::Transform* p);

    void visit(gw::FieldVisitor& v) override;
};
