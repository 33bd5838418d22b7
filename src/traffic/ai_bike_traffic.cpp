/*
 * Holds the settings of one bike loop: Go copies its arguments into the fields, replacing the
 * three limits that visit exposes, and rebuilds the waypoint list.
 */
#include "traffic/ai_bike_traffic.h"

#include "core/main_gameplay.h"
#include "platform/engine/log.h"

GW_REGISTER_COMPONENT(AI_BikeTraffic);

void AI_BikeTraffic::Go(MainGameplay* m_main, gw::GameObject* m_waypointContainer, gw::GameObject* m_truck,
                        float minDist, float maxDist, bool closed, int mcars) {
    main = m_main;
    waypointContainer = m_waypointContainer;
    truck = m_truck;
    minimumDistance = minDist;
    maximumDistance = maxDist;
    closedTrack = closed;
    maxBikes = mcars;
    // Cleared first so that a second Go does not append to the old loop. Without a container the
    // list stays empty, yet started is still set.
    waypoints.clear();
    if (m_waypointContainer)
        for (gw::Transform* t : m_waypointContainer->transform().children()) waypoints.emplace_back(t);
    else
        gw::Log::warning("AI_BikeTraffic: started without a waypoint loop; no bikes will come.");
    started = true;
}

void AI_BikeTraffic::visit(gw::FieldVisitor& v) {
    Behaviour::visit(v);
    v("maxBikes", maxBikes);
    v("minimumDistance", minimumDistance);
    v("maximumDistance", maximumDistance);
}
