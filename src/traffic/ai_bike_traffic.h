#pragma once
// A bike spawner on one bike loop of the map. Go stores the drive's arguments; spawning and
// despawning come with the traffic work.

#include <vector>

#include "platform/engine/game_object.h"

class MainGameplay;

class AI_BikeTraffic : public gw::Behaviour {
public:
    gw::Ref<MainGameplay> main;
    gw::Ref<gw::GameObject> waypointContainer;
    gw::Ref<gw::GameObject> truck;
    std::vector<gw::Ref<gw::Transform>> waypoints;
    int totalBikes = 0;
    int maxBikes = 3;
    float minimumDistance = 200.f;
    float maximumDistance = 350.f;
    bool closedTrack = true;
    bool started = false;  // Go has run

    void Go(MainGameplay* m_main, gw::GameObject* m_waypointContainer, gw::GameObject* m_truck, float minDist,
            float maxDist, bool closed, int mcars);

    void visit(gw::FieldVisitor& v) override;
};
