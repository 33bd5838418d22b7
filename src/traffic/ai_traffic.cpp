/*
 * Holds the settings of one car loop: Go copies its arguments and rebuilds the waypoint list, and
 * ChangeTarget later swaps the vehicle without touching the rest.
 */
#include "traffic/ai_traffic.h"

#include "core/main_gameplay.h"
#include "platform/engine/log.h"
#include "traffic/waypoints.h"

GW_REGISTER_COMPONENT(AI_Traffic);

void AI_Traffic::Go(MainGameplay* m_main, gw::GameObject* m_waypointContainer, gw::GameObject* m_truck,
                    float minDist, float maxDist, bool closed, bool hw, int mcars, bool mm, bool lights_on) {
    main = m_main;
    waypointContainer = m_waypointContainer;
    truck = m_truck;
    minimumDistance = minDist;
    maximumDistance = maxDist;
    closedTrack = closed;
    highway = hw;
    maxCars = mcars;
    main_menu = mm;
    headlights_on = lights_on;
    waypoints.clear();
    // Reset along with the waypoints, so that a loop without a Waypoints component does not
    // inherit the permission from an earlier Go.
    allow_trucks = false;
    if (m_waypointContainer) {
        for (gw::Transform* t : m_waypointContainer->transform().children()) waypoints.emplace_back(t);
        if (auto* w = m_waypointContainer->getComponent<Waypoints>()) allow_trucks = w->AllowTrucks;
    } else {
        gw::Log::warning("AI_Traffic: started without a waypoint loop; no cars will come.");
    }
    started = true;
}

// A null transform clears the vehicle rather than keeping the previous one.
void AI_Traffic::ChangeTarget(gw::Transform* p) { truck = p ? &p->gameObject() : nullptr; }

void AI_Traffic::visit(gw::FieldVisitor& v) {
    Behaviour::visit(v);
    v("maxCars", maxCars);
    v("minimumDistance", minimumDistance);
    v("maximumDistance", maximumDistance);
}
