#pragma once
// One traffic loop of a map: the container object of its waypoints. Its direct children, in sibling
// order, are the waypoints; only their positions matter to the cars.

#include <vector>

#include "platform/engine/game_object.h"

class Waypoints : public gw::Behaviour {
public:
    bool closed = false;  // after the last waypoint a car heads for the first; else it despawns there
    int max_cars = 3;     // cap of live cars of this loop at the highest graphics tier
    bool Highway = false;
    bool AllowTrucks = false;

    // The waypoints in order.
    std::vector<gw::Transform*> points() const;

    void visit(gw::FieldVisitor& v) override;
};
